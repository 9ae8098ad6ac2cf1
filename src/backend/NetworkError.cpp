#include "backend/NetworkError.h"

namespace tarnwick {

namespace {

// The codes Qt derives from an HTTP status of 400 or more; the body is complete with them.
bool isHTTPStatusError(QNetworkReply::NetworkError code)
{
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError)
        || code == QNetworkReply::ProtocolInvalidOperationError
        || (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

} // namespace

NetworkError::NetworkError(QNetworkReply::NetworkError code, const QString& message)
    : std::runtime_error(message.toStdString()),
      m_code(code)
{
}

std::optional<NetworkError> NetworkError::of(const QNetworkReply& reply)
{
    const auto code = reply.error();
    if (code == QNetworkReply::NoError || isHTTPStatusError(code))
        return std::nullopt;
    // Callers abort replies only for a stop, which they report themselves; a cancellation seen
    // here is the transfer time-out.
    if (code == QNetworkReply::OperationCanceledError)
        return NetworkError(code, QStringLiteral("The request timed out."));
    return NetworkError(code, reply.errorString());
}

} // namespace tarnwick
