/*
 * Plays scripted HTTP answers from Qt's socket signals, without a thread of its own, so an event
 * loop must run for it to progress. Each accepted socket gets a Connection; its bytes are gathered
 * until one whole request is there, which is recorded and matched to a script. The steps then run
 * until one has to wait or the script ends. A pause resumes through a timer and a hold through
 * release(), both by calling advance() again, so the position in the script is kept in the
 * Connection.
 */
#include "support/FakeBackend.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>
#include <stdexcept>

namespace tarnwick::test {

// The state of one client connection, which answers a single request. It is kept after the socket
// has closed, so that tests can still ask how that request went.
struct FakeBackend::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    // Stays -1 until the whole request has arrived, then is its index in m_requests, by which
    // clientWentAway() and reachedHold() find the connection.
    qsizetype requestIndex = -1;
    Script script;
    qsizetype nextStep = 0;
    bool chunked = true;
    // Once set, by the script's end, a reset or a disconnect, advance() plays no further step.
    bool ended = false;
    bool wentAway = false;
    QByteArray waitingFor;
    QSet<QByteArray> holdsReached;
};

namespace {

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Sends an RST instead of a FIN, as a crashed or reset server would. Data the client has not
// read yet may be lost with it: scripts hold before a reset until the client has what it needs.
void resetConnection(QTcpSocket& socket)
{
    // abort() discards what Qt still buffers, so the bytes of earlier steps are handed to the
    // system first, as far as it takes them.
    socket.flush();
    // Lingering switched on with a time of zero is what turns the close inside abort() into a
    // reset.
    const linger immediate {1, 0};
    setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    socket.abort();
}

} // namespace

QByteArray FakeBackend::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

FakeBackend::Script FakeBackend::respond(int status, const QByteArray& body, const QByteArray& contentType)
{
    return {Head {status, {{"Content-Type", contentType}}}, Body {body}};
}

FakeBackend::Head FakeBackend::eventStreamHead()
{
    return Head {200, {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}}};
}

FakeBackend::Body FakeBackend::event(const QByteArray& payload)
{
    // Ends the line but not the event: the event-stream format completes an event with an empty
    // line, which a script has to add itself.
    return Body {"data: " + payload + "\n"};
}

FakeBackend::FakeBackend() : m_server(new QTcpServer(this))
{
    // With no port given the system picks a free one, which baseURL() reads back.
    if (!m_server->listen(QHostAddress::LocalHost))
        throw std::runtime_error("the fake backend cannot listen on 127.0.0.1");
    connect(m_server, &QTcpServer::newConnection, this, &FakeBackend::accept);
}

FakeBackend::~FakeBackend()
{
    // The sockets may still signal while they close; their connections must outlive them.
    delete m_server;
    qDeleteAll(m_connections);
}

QUrl FakeBackend::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

QUrl FakeBackend::url(const QByteArray& path) const
{
    return baseURL().resolved(QUrl::fromEncoded(path));
}

void FakeBackend::on(const QByteArray& method, const QByteArray& path, Script script)
{
    m_routes[{method, path}].scripts.append(std::move(script));
}

void FakeBackend::release(const QByteArray& name)
{
    // Names are never taken out again, so every later hold of this name passes at once.
    m_released.insert(name);
    const auto connections = m_connections;
    for (Connection* connection : connections) {
        if (connection->waitingFor == name) {
            // Cleared before resuming, because advance() may stop at another hold and set it anew.
            connection->waitingFor.clear();
            advance(*connection);
        }
    }
}

bool FakeBackend::clientWentAway(qsizetype requestIndex) const
{
    for (const Connection* connection : m_connections) {
        if (connection->requestIndex == requestIndex)
            return connection->wentAway;
    }
    return false;
}

bool FakeBackend::reachedHold(qsizetype requestIndex, const QByteArray& name) const
{
    for (const Connection* connection : m_connections) {
        if (connection->requestIndex == requestIndex)
            return connection->holdsReached.contains(name);
    }
    return false;
}

void FakeBackend::accept()
{
    // One signal may stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* connection = new Connection;
        connection->socket = socket;
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { readRequest(*connection); });
        connect(socket, &QTcpSocket::disconnected, this, [connection] {
            // A disconnect counts as the client leaving only between a complete request and the
            // end of its script. finish() and the reset step set ended beforehand, so their own
            // closes do not count.
            if (connection->requestIndex >= 0 && !connection->ended)
                connection->wentAway = true;
            connection->ended = true;
        });
    }
}

void FakeBackend::readRequest(Connection& connection)
{
    // A request may come in pieces, so each call adds to the buffer and parses from the start
    // until head and body are complete. Bytes after that are ignored, since a connection answers
    // one request.
    connection.buffer += connection.socket->readAll();
    if (connection.requestIndex >= 0)
        return;
    const qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1).split('?').first();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Without the header this converts an empty array, which gives 0, so the request counts as
    // complete with its head. The 4 below is the length of the blank line's separator.
    const qsizetype bodyLength = request.header("Content-Length").toLongLong();
    if (connection.buffer.size() < headEnd + 4 + bodyLength)
        return;
    request.body = connection.buffer.mid(headEnd + 4, bodyLength);

    const auto route = m_routes.find({request.method, request.path});
    if (route == m_routes.end()) {
        connection.script = respond(404, "{\"error\":{\"message\":\"not scripted\"}}");
    } else {
        // With two scripts queued, served counts of 0, 1 and 2 pick scripts 0, 1 and 1. The list
        // has at least one entry, because on() creates a route only by appending to it.
        connection.script = route->scripts.at(std::min(route->served, route->scripts.size() - 1));
        ++route->served;
    }
    connection.requestIndex = m_requests.size();
    m_requests.append(std::move(request));
    advance(connection);
}

void FakeBackend::advance(Connection& connection)
{
    QTcpSocket& socket = *connection.socket;
    while (!connection.ended) {
        if (connection.nextStep == connection.script.size()) {
            finish(connection);
            return;
        }
        // The position moves on before the step is played, so a resumed script goes on after the
        // pause or hold.
        const Step step = connection.script[connection.nextStep++];
        if (const auto* head = std::get_if<Head>(&step)) {
            // Holds until the head names a Content-Length; the body steps and finish() follow this
            // choice.
            connection.chunked = true;
            QByteArray text = "HTTP/1.1 " + QByteArray::number(head->status) + " Scripted\r\n";
            for (const auto& [name, value] : head->headers) {
                text += name + ": " + value + "\r\n";
                if (sameName(name, "Content-Length"))
                    connection.chunked = false;
            }
            if (connection.chunked)
                text += "Transfer-Encoding: chunked\r\n";
            socket.write(text + "Connection: close\r\n\r\n");
        } else if (const auto* body = std::get_if<Body>(&step)) {
            // A chunk starts with its size in hexadecimal, so the ten bytes of "data: one" and its
            // line feed are announced as "a". An empty body writes nothing, because a chunk of
            // size zero would end the answer.
            if (!connection.chunked)
                socket.write(body->bytes);
            else if (!body->bytes.isEmpty())
                socket.write(QByteArray::number(body->bytes.size(), 16) + "\r\n" + body->bytes + "\r\n");
        } else if (const auto* pause = std::get_if<Pause>(&step)) {
            // The socket is the timer's context, so a pending pause dies with it. If the client
            // has merely disconnected, the timer still fires and advance() finds the connection
            // ended.
            QTimer::singleShot(pause->duration, &socket, [this, &connection] { advance(connection); });
            return;
        } else if (const auto* hold = std::get_if<Hold>(&step)) {
            // Noted even when the name is already released, so reachedHold() reports holds that
            // did not stop the script.
            connection.holdsReached.insert(hold->name);
            if (!m_released.contains(hold->name)) {
                connection.waitingFor = hold->name;
                return;
            }
        } else {
            // Set before the abort, whose disconnected signal would otherwise look like the client
            // going away.
            connection.ended = true;
            resetConnection(socket);
        }
    }
}

void FakeBackend::finish(Connection& connection)
{
    connection.ended = true;
    if (connection.chunked)
        connection.socket->write("0\r\n\r\n");
    // Closes only after the pending bytes are written, so the client still gets the end of the
    // answer.
    connection.socket->disconnectFromHost();
}

} // namespace tarnwick::test
