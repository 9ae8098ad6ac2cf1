#pragma once

#include "backend/AnswerText.h"
#include "backend/ServiceRules.h"
#include "backend/URLRequest.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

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

// The body of a successful answer. Otherwise throws Error::invalidResponse() for an answer that is
// not HTTP, or Error::requestFailed with the status and the body's text, `secrets` kept out of it.
template <typename Error> QByteArray successfulBody(const ServiceAnswer& answer, const QList<QString>& secrets)
{
    if (!answer.status)
        throw Error::invalidResponse();
    if (!isSuccessStatus(*answer.status))
        throw Error::requestFailed(*answer.status, answerText(answer.body, secrets));
    return answer.body;
}

} // namespace tarnwick
