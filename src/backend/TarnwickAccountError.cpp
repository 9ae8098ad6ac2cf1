/*
 * Builds the account errors through one private constructor, which stores the message as UTF-8 for
 * errorDescription to read back.
 */
#include "backend/TarnwickAccountError.h"

namespace tarnwick {

using namespace Qt::StringLiterals;

TarnwickAccountError::TarnwickAccountError(Kind kind, int status, QString body, const QString& text)
    : std::runtime_error(text.toStdString()),
      m_kind(kind),
      m_status(status),
      m_body(std::move(body))
{
}

TarnwickAccountError TarnwickAccountError::requestFailed(int status, const QString& body)
{
    // The arg overload for several values takes only strings, hence QString::number, and fills
    // both places in one pass, so a "%1" inside the body stays untouched.
    return {Kind::requestFailed, status, body,
        u"Tarnwick account request failed with HTTP %1: %2"_s.arg(QString::number(status), body)};
}

TarnwickAccountError TarnwickAccountError::invalidResponse()
{
    return {Kind::invalidResponse, 0, QString(), u"Tarnwick account returned an invalid response."_s};
}

TarnwickAccountError TarnwickAccountError::missingURL()
{
    return {Kind::missingURL, 0, QString(), u"Tarnwick account request did not include a URL."_s};
}

} // namespace tarnwick
