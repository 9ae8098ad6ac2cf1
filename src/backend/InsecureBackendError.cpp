/*
 * Rejects a backend address that is neither secure nor local by throwing an exception that names
 * it.
 */
#include "backend/InsecureBackendError.h"

#include "backend/ServiceRules.h"

namespace tarnwick {

// RemoveUserInfo keeps the user name out of the message too; toDisplayString() by itself drops
// only the password.
InsecureBackendError::InsecureBackendError(const QUrl& baseURL)
    : std::runtime_error(QStringLiteral("Tarnwick did not contact %1: plain http is only used on this computer. Set "
                                        "TARNWICK_API_BASE_URL to an https address.")
                             .arg(baseURL.adjusted(QUrl::RemoveUserInfo).toDisplayString())
                             .toStdString())
{
}

void requireSecureBackend(const QUrl& baseURL)
{
    if (!isSecureOrLocal(baseURL))
        throw InsecureBackendError(baseURL);
}

} // namespace tarnwick
