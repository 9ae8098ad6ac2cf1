/*
 * Builds the auth errors, whose single status field holds either an HTTP or a Keychain status.
 * Code that reads the status must therefore test the kind first, as a bare number does not tell
 * which it is.
 */
#include "backend/TarnwickAuthError.h"

namespace tarnwick {

using namespace Qt::StringLiterals;

TarnwickAuthError::TarnwickAuthError(Kind kind, std::int64_t status, QString body, const QString& text)
    : std::runtime_error(text.toStdString()),
      m_kind(kind),
      m_status(status),
      m_body(std::move(body))
{
}

TarnwickAuthError TarnwickAuthError::requestFailed(int status, const QString& body)
{
    // The body goes into both the field and the message, so secrets must be removed before this
    // call.
    return {Kind::requestFailed, status, body,
        u"Tarnwick authentication failed with HTTP %1: %2"_s.arg(QString::number(status), body)};
}

TarnwickAuthError TarnwickAuthError::keychain(std::int32_t status)
{
    return {Kind::keychain, status, QString(), u"Tarnwick could not update Keychain auth state: %1"_s.arg(status)};
}

TarnwickAuthError TarnwickAuthError::invalidResponse()
{
    return {Kind::invalidResponse, 0, QString(), u"Tarnwick authentication returned an invalid response."_s};
}

TarnwickAuthError TarnwickAuthError::loginExpired()
{
    return {Kind::loginExpired, 0, QString(), u"Tarnwick Google sign-in expired before it completed."_s};
}

} // namespace tarnwick
