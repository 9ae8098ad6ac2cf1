#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <stop_token>

namespace tarnwick {

// The answer of a portal request: the Response signal's code and results, or the error of the
// method call itself (then the code is `failed`).
struct PortalResponse {
    enum Code : uint { success = 0, cancelled = 1, failed = 2 };

    uint code = failed;
    QVariantMap results;
    QString errorMessage; // the call's D-Bus error, empty when the portal answered
};

// The desktop portal's bus name, object and request/session paths.
namespace portal {
inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

// A fresh token for "handle_token" or "session_handle_token".
QString newToken();
// The object path the portal gives a request or session (`kind` "request" or "session") of this
// connection with `token`.
QString objectPath(const QDBusConnection& connection, const QString& kind, const QString& token);
} // namespace portal

// One portal method call whose answer arrives later as the Response signal of a Request object.
// The listener is in place before the call goes out, so no answer is missed.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    // Calls `method` of `interface` at once with `arguments` followed by `options`, which gets a
    // fresh "handle_token".
    PortalRequest(QDBusConnection connection, const QString& interface, const QString& method, QVariantList arguments,
        QVariantMap options, QObject* parent = nullptr);

    // Asks the portal to end the request; no answer follows.
    void close();
    const std::optional<PortalResponse>& response() const { return m_response; }

Q_SIGNALS:
    void finished();

private Q_SLOTS:
    void handleResponse(uint code, const QVariantMap& results);

private:
    void finish(PortalResponse response);
    void listen(const QString& handle);

    QDBusConnection m_connection;
    QString m_handle;
    std::optional<PortalResponse> m_response;
};

// Runs one portal request to its answer. A stop closes the request and ends with
// CancellationError.
QCoro::Task<PortalResponse> requestPortal(QDBusConnection connection, QString interface, QString method,
    QVariantList arguments, QVariantMap options, std::stop_token token);

} // namespace tarnwick
