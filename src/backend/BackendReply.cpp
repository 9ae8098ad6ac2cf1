/*
 * Sends a prepared request through Qt's network manager and reads the numeric status back from a
 * reply.
 */
#include "backend/BackendReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace tarnwick {

BackendReply sendBackendRequest(QNetworkAccessManager& manager, URLRequest request)
{
    // Set last, on this function's own copy, so it replaces any redirect policy the request came
    // with.
    request.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return BackendReply(manager.sendCustomRequest(request.request, request.method, request.body));
}

std::optional<int> httpStatus(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

} // namespace tarnwick
