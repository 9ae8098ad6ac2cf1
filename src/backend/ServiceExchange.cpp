#include "backend/ServiceExchange.h"

#include "backend/BackendReply.h"
#include "backend/NetworkError.h"
#include "backend/ServiceRules.h"
#include "support/CancellableWaits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace tarnwick {

namespace {

bool isOverLimit(qint64 bytes)
{
    return bytes > serviceAnswerLimit;
}

// Aborts the reply as soon as it announces or delivers more than the limit; the flag tells that
// abort from a stop or a time-out.
std::shared_ptr<bool> abortWhenTooLarge(QNetworkReply& reply)
{
    auto tooLarge = std::make_shared<bool>(false);
    const auto refuse = [&reply, tooLarge] {
        *tooLarge = true;
        reply.abort();
    };
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, [&reply, refuse] {
        if (isOverLimit(reply.header(QNetworkRequest::ContentLengthHeader).toLongLong()))
            refuse();
    });
    // Not downloadProgress: Qt holds that back for 100 ms at a time.
    QObject::connect(&reply, &QNetworkReply::readyRead, &reply, [&reply, refuse] {
        if (isOverLimit(reply.bytesAvailable()))
            refuse();
    });
    return tooLarge;
}

} // namespace

QCoro::Task<ServiceAnswer> exchange(QNetworkAccessManager* manager, URLRequest request, std::stop_token token)
{
    request.request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(serviceRequestTimeout).count()));
    const BackendReply reply = sendBackendRequest(*manager, std::move(request));
    const std::shared_ptr<bool> tooLarge = abortWhenTooLarge(*reply);
    co_await waitForFinished(*reply, std::move(token));
    if (*tooLarge)
        throw NetworkError(QNetworkReply::UnknownContentError, QStringLiteral("The server's answer is too large."));
    if (auto failure = NetworkError::of(*reply))
        throw *failure;

    co_return ServiceAnswer {httpStatus(*reply), reply->readAll()};
}

} // namespace tarnwick
