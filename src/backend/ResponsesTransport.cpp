/*
 * Sends a request and delivers its answer line by line as the network brings it.
 * urlSessionTransport() waits just until the HTTP status is known, then hands the reply to a
 * ReplyLines, whose nextLine() is awaited until it gives no value. The reply has one owner at a
 * time, and destroying the ReplyLines aborts a transfer that is still running.
 */
#include "backend/ResponsesTransport.h"

#include "backend/BackendReply.h"
#include "backend/NetworkError.h"
#include "backend/ResponsesClientError.h"
#include "backend/SharedNetworkAccessManager.h"
#include "support/CancellableWaits.h"
#include "support/SignalWait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <stdexcept>

namespace tarnwick {

ReplyLines::ReplyLines(QNetworkReply* reply) : m_reply(reply)
{
}

ReplyLines::~ReplyLines()
{
    QNetworkReply* reply = m_reply.data();
    if (!reply)
        return;
    if (!reply->isFinished())
        reply->abort();
    // Deferred because this destructor may run inside one of the reply's own signals, where
    // deleting it directly would be unsafe.
    reply->deleteLater();
}

QCoro::Task<std::optional<QByteArray>> ReplyLines::nextLine(std::stop_token token)
{
    for (;;) {
        if (auto line = m_splitter.nextLine())
            co_return line;
        if (m_ended)
            co_return std::nullopt;
        if (!m_reply)
            throw std::runtime_error("The reply was destroyed before the answer ended.");
        // Comes before the check for the end, so bytes that arrived together with the finish, or
        // ahead of a failure, are still split into lines.
        if (m_reply->bytesAvailable() > 0) {
            m_splitter.append(m_reply->readAll());
            continue;
        }
        if (m_reply->isFinished()) {
            if (auto failure = NetworkError::of(*m_reply))
                throw *failure;
            // Set before the remainder is returned, so the call after it finds the splitter empty
            // and reports the end.
            m_ended = true;
            co_return m_splitter.finish();
        }
        co_await waitForReadyReadOrFinished(*m_reply, token);
    }
}

QCoro::Task<ResponsesHTTPResponse> urlSessionTransport(
    QNetworkAccessManager* manager, URLRequest request, std::stop_token token)
{
    BackendReply reply = sendBackendRequest(*manager, std::move(request));
    // Also ends when the reply finishes, since a failed connection never gets a status. A stop
    // aborts the reply.
    while (!httpStatus(*reply) && !reply->isFinished()) {
        SignalWait progress = waitForSignals(
            reply.get(), token, [target = reply.get()] { target->abort(); }, &QNetworkReply::metaDataChanged,
            &QNetworkReply::readyRead, &QNetworkReply::finished);
        co_await std::move(progress);
    }
    const std::optional<int> status = httpStatus(*reply);
    if (!status) {
        // Qt refuses schemes other than HTTP(S) outright; that is an answer that is not HTTP.
        if (reply->error() != QNetworkReply::ProtocolUnknownError) {
            if (auto failure = NetworkError::of(*reply))
                throw *failure;
        }
        throw ResponsesClientError::httpError(-1, QStringLiteral("No HTTP response."));
    }
    // release() passes ownership on; otherwise the reply would go away with this coroutine.
    co_return ResponsesHTTPResponse {*status, std::make_unique<ReplyLines>(reply.release())};
}

ResponsesTransport defaultTransport()
{
    return [](URLRequest request, std::stop_token token) {
        return urlSessionTransport(&sharedNetworkAccessManager(), std::move(request), std::move(token));
    };
}

} // namespace tarnwick
