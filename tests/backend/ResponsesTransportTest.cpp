/*
 * Runs urlSessionTransport with a QNetworkAccessManager against a scripted FakeBackend and checks
 * the status, the lines or the error that reaches the caller. receive() waits for the response,
 * then pulls lines until there are no more, and run() drives it to its end for the tests. Two
 * tests bring their own coroutine, because one acts on the server between reads and the other
 * drops the lines unread. Failures come out as exceptions: NetworkError for the connection,
 * CancellationError for a stop, ResponsesClientError for an answer that is not HTTP.
 */
#include "backend/ResponsesTransport.h"
#include "backend/NetworkError.h"
#include "backend/ResponsesClientError.h"
#include "support/CancellationError.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tarnwick {
namespace {

using test::FakeBackend;

struct Received {
    int status = 0;
    QList<QByteArray> lines;
};

// The request is taken by value so that it lives in the coroutine frame across suspensions; what
// the two pointers refer to has to stay alive until the task ends.
QCoro::Task<Received> receive(
    QNetworkAccessManager* manager, URLRequest request, std::stop_token token, std::stop_source* stopAfterFirstLine)
{
    ResponsesHTTPResponse response = co_await urlSessionTransport(manager, std::move(request), token);
    Received received {response.statusCode, {}};
    while (auto line = co_await response.lines->nextLine(token)) {
        received.lines.append(*line);
        // The stop comes between two reads, so it is the following nextLine call that has to
        // notice it.
        if (stopAfterFirstLine)
            stopAfterFirstLine->request_stop();
    }
    co_return received;
}

class ResponsesTransportTest : public ::testing::Test {
protected:
    // A timeout of 0 switches Qt's transfer timeout off, so held connections stay open unless a
    // test asks otherwise.
    URLRequest post(int transferTimeoutMs = 0) const
    {
        QNetworkRequest request(backend.baseURL().resolved(QUrl(QStringLiteral("/v1/responses"))));
        request.setTransferTimeout(transferTimeoutMs);
        return {request, "POST", "{}"};
    }

    Received run(URLRequest request, std::stop_source* stopAfterFirstLine = nullptr)
    {
        // A default stop_token has no stop state and can never be stopped.
        const std::stop_token token = stopAfterFirstLine ? stopAfterFirstLine->get_token() : std::stop_token();
        return test::runTask(receive(&manager, std::move(request), token, stopAfterFirstLine));
    }

    // Declared before the manager and so destroyed after it: the server still exists while the
    // manager shuts its connections.
    FakeBackend backend;
    QNetworkAccessManager manager;
};

TEST_F(ResponsesTransportTest, SplitsLinesAcrossChunksAndKeepsTheUnterminatedLast)
{
    // The chunks cut through a "\r\n" and through words. "one\r" and "\ntw" must give one line
    // end, not an extra empty line; the lone "\r" ends "two", "\n" ends "three", and "four" is
    // complete only when the body ends.
    backend.on("POST", "/v1/responses",
        {FakeBackend::eventStreamHead(), FakeBackend::Body {"one\r"}, FakeBackend::Pause {10ms},
            FakeBackend::Body {"\ntw"}, FakeBackend::Pause {10ms}, FakeBackend::Body {"o\rthree\nfo"},
            FakeBackend::Body {"ur"}});
    const Received received = run(post());
    EXPECT_EQ(received.status, 200);
    EXPECT_EQ(received.lines, (QList<QByteArray> {"one", "two", "three", "four"}));
}

TEST_F(ResponsesTransportTest, ErrorStatusesKeepTheirBody)
{
    backend.on("POST", "/v1/responses", FakeBackend::respond(500, "first\nsecond"));
    // The transport does not throw for a 500; judging the status is left to its caller.
    const Received received = run(post());
    EXPECT_EQ(received.status, 500);
    EXPECT_EQ(received.lines, (QList<QByteArray> {"first", "second"}));
}

// Qt reports a connection that closes inside a chunked body either as an error or, when it sees
// the close before the reset, as the end of the body; either way the stream ends after the lines
// that came before.
TEST_F(ResponsesTransportTest, AResetMidStreamEndsTheLinesAfterThoseBeforeIt)
{
    backend.on("POST", "/v1/responses",
        {FakeBackend::eventStreamHead(), FakeBackend::event("1"), FakeBackend::Hold {"cut"}, FakeBackend::Reset {}});
    // Kept outside the coroutine so that the lines already read survive an exception.
    QList<QByteArray> lines;
    // Everything is passed as a parameter because captures would live in the lambda object, not in
    // the coroutine frame.
    auto task = [](QNetworkAccessManager* network, URLRequest request, FakeBackend* server,
                    QList<QByteArray>* seen) -> QCoro::Task<void> {
        ResponsesHTTPResponse response = co_await urlSessionTransport(network, std::move(request), {});
        seen->append(*co_await response.lines->nextLine({}));
        // The reset is released only after the first line has been read, so it cannot overtake
        // that line.
        server->release("cut");
        while (auto line = co_await response.lines->nextLine({}))
            seen->append(*line);
    };
    try {
        test::runTask(task(&manager, post(), &backend, &lines));
    } catch (const NetworkError&) {
    }
    EXPECT_EQ(lines, QList<QByteArray> {"data: 1"});
}

TEST_F(ResponsesTransportTest, ATransferTimeOutIsANetworkErrorNotACancellation)
{
    backend.on("POST", "/v1/responses", {FakeBackend::eventStreamHead(), FakeBackend::Hold {"never"}});
    try {
        // The head arrives but the body stays silent, so the 200 ms run out. Qt ends such a
        // transfer by aborting the reply, as a stop would, and the two have to be told apart.
        run(post(200));
        FAIL() << "no error";
    } catch (const NetworkError& error) {
        EXPECT_STREQ(error.what(), "The request timed out.");
    }
}

TEST_F(ResponsesTransportTest, NoServerIsANetworkError)
{
    URLRequest request = post();
    // Relies on nothing listening on this port, so that the connection is refused.
    request.request.setUrl(QUrl(QStringLiteral("http://127.0.0.1:1/v1/responses")));
    EXPECT_THROW(run(request), NetworkError);
}

TEST_F(ResponsesTransportTest, AStopAbortsTheTransferAtOnce)
{
    backend.on("POST", "/v1/responses",
        {FakeBackend::eventStreamHead(), FakeBackend::event("1"), FakeBackend::event("2"),
            FakeBackend::Hold {"never"}});
    std::stop_source stop;
    EXPECT_THROW(run(post(), &stop), CancellationError);
    // The exception can arrive before the server sees the connection close, so this waits for it.
    test::spinUntil([&] { return backend.clientWentAway(0); });
}

TEST_F(ResponsesTransportTest, DroppingTheLinesStopsTheDownload)
{
    backend.on("POST", "/v1/responses", {FakeBackend::eventStreamHead(), FakeBackend::Hold {"never"}});
    auto task = [](QNetworkAccessManager* network, URLRequest request) -> QCoro::Task<int> {
        // The response is a temporary, destroyed with its lines at the end of this statement; only
        // the status gets out, while the body is still open.
        co_return (co_await urlSessionTransport(network, std::move(request), {})).statusCode;
    };
    EXPECT_EQ(test::runTask(task(&manager, post())), 200);
    test::spinUntil([&] { return backend.clientWentAway(0); });
}

TEST_F(ResponsesTransportTest, GarbageInsteadOfHTTPIsANetworkError)
{
    // Sent without a status line or headers, so there is no HTTP response to parse.
    backend.on("POST", "/v1/responses", {FakeBackend::Body {"SSH-2.0-OpenSSH\r\n\r\n"}});
    EXPECT_THROW(run(post()), NetworkError);
}

TEST_F(ResponsesTransportTest, AnAnswerThatIsNotHTTPFails)
{
    URLRequest request = post();
    // Qt answers data: URLs by itself without a status code, which is why the expected message
    // shows -1.
    request.request.setUrl(QUrl(QStringLiteral("data:text/plain,hello")));
    try {
        run(request);
        FAIL() << "no error";
    } catch (const ResponsesClientError& error) {
        EXPECT_EQ(error.errorDescription(), QStringLiteral("Tarnwick request failed with HTTP -1: No HTTP response."));
    } catch (const NetworkError& error) {
        ADD_FAILURE() << "network error: " << error.what();
    }
}

} // namespace
} // namespace tarnwick
