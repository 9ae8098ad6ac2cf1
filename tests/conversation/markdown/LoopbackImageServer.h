#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

namespace tarnwick::test {

// A small HTTP/1.1 server on 127.0.0.1 that answers GET requests from a table of paths.
class LoopbackImageServer : public QObject {
    Q_OBJECT

public:
    struct Response {
        int status = 200;
        QByteArray headers; // extra header lines, each ending in "\r\n"
        QByteArray body;
        qint64 announcedLength = -1; // Content-Length to announce when it differs from the body
    };

    LoopbackImageServer();

    void route(const QString& path, Response response);
    QUrl url(const QString& path) const;
    int requestCount() const { return m_requests; }

private:
    void answer(class QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    int m_requests = 0;
};

// A PNG of the given size filled with one colour.
QByteArray pngImage(int width, int height, QColor colour);

} // namespace tarnwick::test
