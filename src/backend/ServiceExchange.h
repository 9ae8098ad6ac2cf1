#pragma once

#include "backend/BackendRequest.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>
#include <stop_token>

class QNetworkAccessManager;

namespace tarnwick {

// The whole answer of one account or sign-in request.
struct ServiceAnswer {
    std::optional<int> status; // no value when the answer is not an HTTP response
    QByteArray body;
};

// The largest account or sign-in answer taken in; a larger one is a NetworkError.
constexpr qint64 serviceAnswerLimit = 1 << 20;

// Sends an account or sign-in request with the service time-out and waits for its whole answer.
// Throws NetworkError when no answer comes or it is too large, and CancellationError on a stop,
// which aborts it.
QCoro::Task<ServiceAnswer> exchange(QNetworkAccessManager* manager, URLRequest request, std::stop_token token);

} // namespace tarnwick
