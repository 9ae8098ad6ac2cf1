#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace tarnwick {

// Address, status and time-out rules shared by every request to the service backend.

// How long a streamed answer may wait for further data.
inline constexpr std::chrono::seconds responsesRequestTimeout {120};
// How long account and sign-in requests may wait.
inline constexpr std::chrono::seconds serviceRequestTimeout {60};

// The responses endpoint for a base URL: a base path ending in "responses" is used unchanged, one
// ending in "v1" gets "responses" appended, any other gets "v1" and "responses". These are plain
// text-suffix tests on the path trimmed of "/", not path-component tests.
QUrl responsesEndpoint(const QUrl& baseURL);

// The service root: the base URL without a last path component "responses", then without a last "v1".
QUrl serviceRoot(const QUrl& baseURL);

// `url` with each "/"-separated component of `path` appended as a path component.
QUrl appendingPathComponents(const QUrl& url, const QString& path);

// Whether `host` names this computer: "localhost" or a loopback address.
bool isLoopbackHost(const QString& host);

// Whether requests to `url` are safe from others on the network: https with a host, or http to a
// loopback host.
bool isSecureOrLocal(const QUrl& url);

// Whether an HTTP status counts as success (200...299).
constexpr bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace tarnwick
