#pragma once

#include "backend/LineSplitter.h"
#include "backend/URLRequest.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;

namespace tarnwick {

// The body of a reply, line by line as it arrives. Dropping it stops the download.
class ReplyLines {
public:
    explicit ReplyLines(QNetworkReply* reply);
    ~ReplyLines();
    ReplyLines(const ReplyLines&) = delete;
    ReplyLines& operator=(const ReplyLines&) = delete;

    // The next line (see LineSplitter), or nothing at the end of the body. Throws NetworkError
    // when the transfer fails and CancellationError on a stop, which aborts the reply.
    QCoro::Task<std::optional<QByteArray>> nextLine(std::stop_token token);

private:
    // Guarded: at exit the network manager deletes its replies while a stream still waits on one.
    QPointer<QNetworkReply> m_reply;
    LineSplitter m_splitter;
    bool m_ended = false;
};

// What a transport returns once the response head has arrived.
struct ResponsesHTTPResponse {
    int statusCode = 0;
    std::unique_ptr<ReplyLines> lines;
};

using ResponsesTransport = std::function<QCoro::Task<ResponsesHTTPResponse>(URLRequest, std::stop_token)>;

// Sends the request with `manager` and returns when the response head has arrived. Throws
// NetworkError when no answer comes, ResponsesClientError::httpError(-1, ...) when the answer is
// not HTTP, and CancellationError on a stop, which aborts the request.
QCoro::Task<ResponsesHTTPResponse> urlSessionTransport(
    QNetworkAccessManager* manager, URLRequest request, std::stop_token token);

// urlSessionTransport over the shared network access manager.
ResponsesTransport defaultTransport();

} // namespace tarnwick
