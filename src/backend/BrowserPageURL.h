#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tarnwick {

// A page address from the backend at `backendBaseURL` (sign-in, checkout, billing) that may be
// handed to the browser: an absolute https address with a host, or http on a loopback host when
// the backend itself is on a loopback host. Anything else, including text that is not a URL,
// gives no value, so no other scheme ever reaches a URL handler.
std::optional<QUrl> browserPageURL(const QString& text, const QUrl& backendBaseURL);
std::optional<QUrl> browserPageURL(const QUrl& url, const QUrl& backendBaseURL);

} // namespace tarnwick
