#pragma once

#include "backend/ResponsesTransport.h"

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

// Sends an account or sign-in request with the service time-out and waits for its whole answer.
// Throws NetworkError when no answer comes and CancellationError on a stop, which aborts it.
QCoro::Task<ServiceAnswer> exchange(QNetworkAccessManager* manager, URLRequest request, std::stop_token token);

// An answer's body as text for an error: its bytes as UTF-8, or the empty string when they are not
// UTF-8. Any of `secrets` (what the request carried) is replaced, so that a backend echoing the
// request cannot carry a token into an error text; values too short to be real secrets are left
// alone, or ordinary words would be mangled.
QString answerText(const QByteArray& body, const QList<QString>& secrets);

} // namespace tarnwick
