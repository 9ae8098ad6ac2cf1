/*
 * Builds the errors that a responses request can end with. Each factory passes on just the data
 * its kind carries, and the constructor they share turns that data into the text for the user. The
 * text is composed once, so what() only returns a pointer to stored bytes.
 */
#include "backend/ResponsesClientError.h"

#include "backend/HTMLErrorText.h"

namespace tarnwick {

ResponsesClientError::ResponsesClientError(
    Kind kind, std::optional<TarnwickQuotaSnapshot> quota, int status, QString detail)
    : m_kind(kind),
      m_quota(std::move(quota)),
      m_status(status),
      m_detail(std::move(detail))
{
    // Comes after the initialiser list because errorDescription() reads the kind, status and
    // detail set there.
    m_what = errorDescription().toUtf8();
}

ResponsesClientError ResponsesClientError::quotaExceeded(std::optional<TarnwickQuotaSnapshot> quota)
{
    return ResponsesClientError(Kind::quotaExceeded, std::move(quota));
}

ResponsesClientError ResponsesClientError::httpError(int status, QString body)
{
    return ResponsesClientError(Kind::httpError, std::nullopt, status, std::move(body));
}

ResponsesClientError ResponsesClientError::apiError(QString message)
{
    return ResponsesClientError(Kind::apiError, std::nullopt, 0, std::move(message));
}

ResponsesClientError ResponsesClientError::attachmentDataUnavailable()
{
    return ResponsesClientError(Kind::attachmentDataUnavailable);
}

ResponsesClientError ResponsesClientError::incompleteStream()
{
    return ResponsesClientError(Kind::incompleteStream);
}

ResponsesClientError ResponsesClientError::missingOutput()
{
    return ResponsesClientError(Kind::missingOutput);
}

QString ResponsesClientError::errorDescription() const
{
    switch (m_kind) {
    case Kind::quotaExceeded:
        return QStringLiteral("Your Tarnwick token quota has been reached.");
    case Kind::httpError: {
        // A proxy's or gateway's page says what went wrong in its title or text, not in its tags.
        const QString body = htmlErrorText(m_detail, m_status).value_or(m_detail);
        // Both markers are filled by a single arg() call, so a "%1" or "%2" inside the body stays
        // as it is. Status 502 with the body "down" ends in "HTTP 502: down" when htmlErrorText()
        // gives no value.
        return QStringLiteral("Tarnwick request failed with HTTP %1: %2").arg(QString::number(m_status), body);
    }
    case Kind::apiError:
        return m_detail;
    case Kind::attachmentDataUnavailable:
        return QStringLiteral("Attachment data is not available.");
    case Kind::incompleteStream:
        return QStringLiteral("Tarnwick streaming response ended before completion.");
    case Kind::missingOutput:
        // Leaves the switch for the final return, so that the function has a value on every path.
        break;
    }
    return QStringLiteral("The model response did not include text output.");
}

} // namespace tarnwick
