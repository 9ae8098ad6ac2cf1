#pragma once

#include <QNetworkReply>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tarnwick {

// A transfer that failed below HTTP: no connection, a reset, a time-out. Its text is Qt's own,
// except for a time-out, which Qt reports as a cancellation.
class NetworkError final : public std::runtime_error {
public:
    NetworkError(QNetworkReply::NetworkError code, const QString& message);

    // The failure of a finished reply that the caller did not abort; HTTP error statuses, which
    // Qt also reports as errors, are not transfer failures.
    static std::optional<NetworkError> of(const QNetworkReply& reply);

    QNetworkReply::NetworkError code() const noexcept { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};

} // namespace tarnwick
