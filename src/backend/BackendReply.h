#pragma once

#include "backend/URLRequest.h"
#include "support/DeleteLater.h"

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarnwick {

using BackendReply = DeleteLaterPointer<QNetworkReply>;

// Sends a request to the service backend. Redirects are not followed: a 3xx is an answer like any
// other status outside 200...299, and the bearer token and the conversation never go elsewhere.
BackendReply sendBackendRequest(QNetworkAccessManager& manager, URLRequest request);

// The HTTP status of a reply, once its head has arrived.
std::optional<int> httpStatus(const QNetworkReply& reply);

} // namespace tarnwick
