/*
 * Drives the scripted server with real clients in the same process: a test queues its scripts,
 * sends a request and waits with spinUntil() for a state on either side. The tests check the bytes
 * the client receives, and also what the server noted about the request, its holds and the
 * client's departure.
 */
#include "support/FakeBackend.h"

#include "support/RunTask.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace tarnwick::test {
namespace {

// Holds both ends of the connection. The manager is declared last and so destroyed first, while
// the server still exists.
class FakeBackendTest : public ::testing::Test {
protected:
    std::unique_ptr<QNetworkReply> post(const QByteArray& path, const QByteArray& body)
    {
        // The path is resolved as a relative URL, so a query in it is sent as a query.
        QNetworkRequest request(backend.baseURL().resolved(QUrl(QString::fromLatin1(path))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Looked up in capitals by the first test, to show that header names ignore case.
        request.setRawHeader("session_id", "abc");
        return std::unique_ptr<QNetworkReply>(manager.post(request, body));
    }

    static int status(const QNetworkReply& reply)
    {
        return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    static void waitUntilFinished(const QNetworkReply& reply)
    {
        spinUntil([&reply] { return reply.isFinished(); });
    }

    FakeBackend backend;
    QNetworkAccessManager manager;
};

TEST_F(FakeBackendTest, AnswersTheScriptAndRecordsTheRequest)
{
    backend.on("POST", "/v1/things", FakeBackend::respond(201, "made", "text/plain"));
    // The script was queued without the query, so a match shows that the query is cut off before
    // the route is looked up.
    const auto reply = post("/v1/things?x=1", "{\"a\":1}");
    waitUntilFinished(*reply);

    EXPECT_EQ(status(*reply), 201);
    EXPECT_EQ(reply->readAll(), "made");
    ASSERT_EQ(backend.requests().size(), 1);
    const auto request = backend.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/things");
    EXPECT_EQ(request.header("SESSION_ID"), "abc");
    EXPECT_EQ(request.body, "{\"a\":1}");
    // The server closed this connection itself after the script, which must not count as the
    // client leaving.
    EXPECT_FALSE(backend.clientWentAway(0));
}

TEST_F(FakeBackendTest, UnscriptedRequestsGetNotFound)
{
    const auto reply = post("/nowhere", {});
    waitUntilFinished(*reply);
    EXPECT_EQ(status(*reply), 404);
}

TEST_F(FakeBackendTest, QueuedScriptsAnswerInTurnAndTheLastRepeats)
{
    backend.on("POST", "/p", FakeBackend::respond(500, "first"));
    backend.on("POST", "/p", FakeBackend::respond(200, "second"));
    QList<int> statuses;
    // Three requests meet two scripts, so the third shows the last one repeating.
    for (int i = 0; i < 3; ++i) {
        const auto reply = post("/p", {});
        waitUntilFinished(*reply);
        statuses.append(status(*reply));
    }
    EXPECT_EQ(statuses, (QList<int> {500, 200, 200}));
}

TEST_F(FakeBackendTest, StreamsChunksWithPausesAndHoldsUntilReleased)
{
    // The hold keeps the answer open after the second event, which lets the test prove that both
    // events arrived before the end of the answer.
    backend.on("POST", "/stream",
        {FakeBackend::eventStreamHead(), FakeBackend::event("one"), FakeBackend::Pause {20ms},
            FakeBackend::event("two"), FakeBackend::Hold {"more"}, FakeBackend::event("three")});
    const auto reply = post("/stream", {});
    QByteArray received;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] { received += reply->readAll(); });

    // Reaching the hold only shows that the server has written both events; the comparison waits
    // until the client has read them too.
    spinUntil([&] { return backend.reachedHold(0, "more") && received == "data: one\ndata: two\n"; });
    EXPECT_FALSE(reply->isFinished());
    backend.release("more");
    waitUntilFinished(*reply);
    // Takes whatever arrived after the last readyRead was handled.
    received += reply->readAll();
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(received, "data: one\ndata: two\ndata: three\n");
}

TEST_F(FakeBackendTest, AHoldReleasedBeforehandDoesNotStop)
{
    // Released before the script is even queued, so the server has to remember the name.
    backend.release("gate");
    // The default head is a 200 without headers, so this body goes out chunked.
    backend.on("POST", "/s", {FakeBackend::Head {}, FakeBackend::Hold {"gate"}, FakeBackend::Body {"done"}});
    const auto reply = post("/s", {});
    waitUntilFinished(*reply);
    EXPECT_EQ(reply->readAll(), "done");
}

// Read with a plain socket: Qt's HTTP client may take a close inside a chunked body for its end.
TEST_F(FakeBackendTest, ResetCutsTheAnswerMidStream)
{
    backend.on("GET", "/s",
        {FakeBackend::eventStreamHead(), FakeBackend::event("one"), FakeBackend::Hold {"cut"}, FakeBackend::Reset {}});
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(backend.baseURL().port()));
    // Written before the connection stands; the socket buffers it until then.
    socket.write("GET /s HTTP/1.1\r\nHost: x\r\n\r\n");
    spinUntil([&] { return received.contains("data: one\n"); });
    // The cut waits until the client holds the event, since a reset may throw away unread data.
    backend.release("cut");
    spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    received += socket.readAll();
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200")) << received.toStdString();
    // A script that runs to its end closes with the zero chunk, so its absence shows that the
    // answer was cut.
    EXPECT_FALSE(received.endsWith("0\r\n\r\n")) << "the chunked body must stay unterminated";
}

TEST_F(FakeBackendTest, ContentLengthAnswersAreNotChunked)
{
    // The length matches the five bytes of the body, which are then sent without chunk framing.
    backend.on("GET", "/plain", {FakeBackend::Head {200, {{"Content-Length", "5"}}}, FakeBackend::Body {"hello"}});
    const std::unique_ptr<QNetworkReply> reply(
        manager.get(QNetworkRequest(backend.baseURL().resolved(QUrl(QStringLiteral("/plain"))))));
    waitUntilFinished(*reply);
    EXPECT_EQ(reply->rawHeader("Transfer-Encoding"), QByteArray());
    EXPECT_EQ(reply->readAll(), "hello");
}

TEST_F(FakeBackendTest, NoticesWhenTheClientGoesAway)
{
    // Nothing releases this hold, so the script cannot end by itself and the disconnect must come
    // from the client.
    backend.on("POST", "/s", {FakeBackend::eventStreamHead(), FakeBackend::event("one"), FakeBackend::Hold {"never"}});
    const auto reply = post("/s", {});
    spinUntil([&] { return backend.reachedHold(0, "never"); });
    // Checked while the reply is still open, so the later change can only come from the abort.
    EXPECT_FALSE(backend.clientWentAway(0));
    reply->abort();
    spinUntil([&] { return backend.clientWentAway(0); });
}

} // namespace
} // namespace tarnwick::test
