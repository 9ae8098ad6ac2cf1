#include "backend/ServiceExchange.h"

#include "backend/NetworkError.h"
#include "backend/ServiceBackend.h"
#include "support/BoundedFile.h"
#include "support/CancellableWaits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace tarnwick {

namespace {

// A reply finishes inside its own signal, which resumes the waiting coroutine: delete it later.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

QCoro::Task<ServiceAnswer> exchange(QNetworkAccessManager* manager, URLRequest request, std::stop_token token)
{
    request.request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(serviceRequestTimeout).count()));
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(
        manager->sendCustomRequest(request.request, request.method, request.body));
    co_await waitForFinished(*reply, std::move(token));
    if (auto failure = NetworkError::of(*reply))
        throw *failure;

    ServiceAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        answer.status = status.toInt();
    answer.body = reply->readAll();
    co_return answer;
}

QString answerText(const QByteArray& body, const QList<QString>& secrets)
{
    constexpr qsizetype shortestSecret = 8;
    QString text = decodeUtf8(body).value_or(QString());
    for (const QString& secret : secrets) {
        if (secret.size() >= shortestSecret)
            text.replace(secret, QStringLiteral("[redacted]"));
    }
    return text;
}

} // namespace tarnwick
