#include "backend/ServiceExchange.h"

#include "backend/NetworkError.h"
#include "backend/ServiceBackend.h"
#include "support/CancellableWaits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace tarnwick {

QCoro::Task<ServiceAnswer> exchange(QNetworkAccessManager* manager, URLRequest request, std::stop_token token)
{
    request.request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(serviceRequestTimeout).count()));
    const BackendReply reply = sendBackendRequest(*manager, std::move(request));
    co_await waitForFinished(*reply, std::move(token));
    if (auto failure = NetworkError::of(*reply))
        throw *failure;

    co_return ServiceAnswer {httpStatus(*reply), reply->readAll()};
}

} // namespace tarnwick
