#pragma once

#include <QByteArray>
#include <QNetworkRequest>

namespace tarnwick {

// A request ready to send: address, headers and time-out in `request`.
struct URLRequest {
    QNetworkRequest request;
    QByteArray method;
    QByteArray body;
};

} // namespace tarnwick
