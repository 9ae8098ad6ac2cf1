#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <variant>

class QTcpServer;
class QTcpSocket;

namespace tarnwick::test {

// A real HTTP/1.1 server on 127.0.0.1 that answers each request with a script of steps chosen by
// method and path: the backend for the client tests, and a web server for answer images. Answers are chunked unless the
// script's head names a Content-Length, and the connection closes at the end of every script. Every request is
// recorded.
class FakeBackend final : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Head {
        int status = 200;
        Headers headers;
    };
    struct Body {
        QByteArray bytes;
    };
    struct Pause {
        std::chrono::milliseconds duration;
    };
    // Waits until release(name) has been called (at any time before or after).
    struct Hold {
        QByteArray name;
    };
    // Drops the connection with a TCP reset.
    struct Reset { };
    using Step = std::variant<Head, Body, Pause, Hold, Reset>;
    using Script = QList<Step>;

    struct Request {
        QByteArray method;
        QByteArray path;
        Headers headers;
        QByteArray body;

        // The value of the first header of that name (case-insensitive), or a null array.
        QByteArray header(const QByteArray& name) const;
    };

    // Steps that answer `status` with `body` at once.
    static Script respond(int status, const QByteArray& body, const QByteArray& contentType = "application/json");
    // A head for an event stream.
    static Head eventStreamHead();
    // One event-stream line "data: <payload>" with its line feed.
    static Body event(const QByteArray& payload);

    FakeBackend();
    ~FakeBackend() override;

    QUrl baseURL() const;
    // The address of `path` on this server.
    QUrl url(const QByteArray& path) const;

    // Queues a script for requests with this method and path: the requests take the queued scripts
    // in turn, and the last one answers every further request. Unscripted requests get a 404.
    void on(const QByteArray& method, const QByteArray& path, Script script);
    void release(const QByteArray& name);

    QList<Request> requests() const { return m_requests; }
    // Whether the client closed the connection of that request before its script ended.
    bool clientWentAway(qsizetype requestIndex) const;
    // Whether the script of that request has reached the hold point `name`.
    bool reachedHold(qsizetype requestIndex, const QByteArray& name) const;

private:
    struct Connection;

    void accept();
    void readRequest(Connection& connection);
    void advance(Connection& connection);
    void finish(Connection& connection);

    QTcpServer* m_server;
    struct Route {
        QList<Script> scripts;
        qsizetype served = 0;
    };

    QMap<QPair<QByteArray, QByteArray>, Route> m_routes;
    QSet<QByteArray> m_released;
    QList<Request> m_requests;
    QList<Connection*> m_connections;
};

} // namespace tarnwick::test
