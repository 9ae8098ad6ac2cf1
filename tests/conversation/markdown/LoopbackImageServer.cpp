/*
 * Serves canned HTTP replies to tests over a real loopback socket. Tests register paths with
 * route() and fetch the address url() builds; each complete request is counted, answered from the
 * table and its connection closed. Everything runs from Qt signals, so an event loop must be
 * turning for an answer to go out.
 */
#include "LoopbackImageServer.h"

#include <QBuffer>
#include <QImage>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace tarnwick::test {

LoopbackImageServer::LoopbackImageServer()
{
    // Port 0 lets the system pick a free port, which url() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LoopbackImageServer::route(const QString& path, Response response)
{
    m_routes.insert(path, std::move(response));
}

QUrl LoopbackImageServer::url(const QString& path) const
{
    return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path));
}

void LoopbackImageServer::answer(QTcpSocket* socket)
{
    // Peeking leaves an incomplete request in the socket, so the next readyRead sees it again from
    // its start. The blank line ends the headers.
    const QByteArray request = socket->peek(socket->bytesAvailable());
    if (!request.contains("\r\n\r\n"))
        return;
    socket->readAll();
    ++m_requests;
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    const Response response = m_routes.value(path, Response {404, {}, "missing", -1});
    // An announced length of 0 or more replaces the body's size, so a reply can claim more or less
    // than it sends.
    const qint64 length = response.announcedLength >= 0 ? response.announcedLength : response.body.size();
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    reply += "Content-Length: " + QByteArray::number(length) + "\r\n";
    reply += "Connection: close\r\n" + response.headers + "\r\n";
    reply += response.body;
    socket->write(reply);
    socket->disconnectFromHost();
}

QByteArray pngImage(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace tarnwick::test
