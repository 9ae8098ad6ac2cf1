#pragma once

#include <QUrl>

#include <stdexcept>

namespace tarnwick {

// The configured backend would be reached over plain http on another computer, where tokens and
// conversations travel readable by anyone on the way; what() is the user-facing text.
class InsecureBackendError final : public std::runtime_error {
public:
    explicit InsecureBackendError(const QUrl& baseURL);
};

// Throws InsecureBackendError unless `baseURL` is https, or http on a loopback host.
void requireSecureBackend(const QUrl& baseURL);

} // namespace tarnwick
