/*
 * Exercises the awaitable waits for signals, timers, processes and network replies, above all how
 * each one ends when its stop token fires. Small coroutines wrap the waits; startTask() runs one
 * up to its first suspension and returns a result to inspect, and spinUntil() then lets the event
 * loop turn until a condition holds. Assertions placed before a spin therefore check what happened
 * synchronously, those after it what happened on a later turn. Cancellation shows up as a
 * CancellationError in the result.
 */
#include "support/CancellableWaits.h"
#include "support/RunTask.h"
#include "support/SignalWait.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tarnwick {
namespace {

// A bare signal source. As Q_OBJECT stands in a .cpp file, the .moc include at the end of the file
// is needed to link it.
class Pinger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void ping();
};

// Counts calls of the abandon callback in `abandoned`, which the caller must keep alive until the
// task has ended.
QCoro::Task<void> awaitPing(Pinger* pinger, std::stop_token token, int* abandoned)
{
    co_await waitForSignals(
        pinger, std::move(token), [abandoned] { ++*abandoned; }, &Pinger::ping);
}

TEST(SignalWait, ResumesAfterTheSignalOnALaterTurn)
{
    Pinger pinger;
    int abandoned = 0;
    const auto result = test::startTask(awaitPing(&pinger, {}, &abandoned));
    EXPECT_FALSE(result.done());
    Q_EMIT pinger.ping();
    EXPECT_FALSE(result.done()) << "must not resume inside the object's own signal";
    // A second signal while the resumption is still pending must do no harm: the task ends once,
    // without an error.
    Q_EMIT pinger.ping();
    test::spinUntil([&] { return result.done(); });
    EXPECT_TRUE(result.value()) << result.errorText().toStdString();
    EXPECT_EQ(abandoned, 0);
}

TEST(SignalWait, StopAbandonsAtOnceAndResumesOnALaterTurnIgnoringLateSignals)
{
    Pinger pinger;
    int abandoned = 0;
    std::stop_source source;
    const auto result = test::startTask(awaitPing(&pinger, source.get_token(), &abandoned));
    source.request_stop();
    // The callback has to run inside request_stop() itself, as no event loop turn lies between the
    // two lines; only the coroutine's resumption is put off.
    EXPECT_EQ(abandoned, 1);
    EXPECT_FALSE(result.done()) << "must not resume inside request_stop()";
    // The stop came first, so this signal must not turn the outcome into a success; the check for
    // CancellationError below proves it.
    Q_EMIT pinger.ping();
    EXPECT_FALSE(result.done());
    test::spinUntil([&] { return result.done(); });
    EXPECT_TRUE(result.failedWith<CancellationError>());
    Q_EMIT pinger.ping();
    EXPECT_EQ(abandoned, 1);
}

QCoro::Task<void> awaitPingRecordingThread(Pinger* pinger, std::stop_token token, QThread** abandonedOn)
{
    co_await waitForSignals(
        pinger, std::move(token), [abandonedOn] { *abandonedOn = QThread::currentThread(); }, &Pinger::ping);
}

// Stop callbacks run on the thread that calls request_stop(), so the wait has to pass the
// abandoning over to the thread it was started on. The join() ends the other thread before the
// loop turns, which leaves that hand-over as the only way for the task to finish.
TEST(SignalWait, StopFromAnotherThreadAbandonsOnTheGUIThread)
{
    Pinger pinger;
    QThread* abandonedOn = nullptr;
    std::stop_source source;
    const auto result = test::startTask(awaitPingRecordingThread(&pinger, source.get_token(), &abandonedOn));
    std::thread([&source] { source.request_stop(); }).join();
    test::spinUntil([&] { return result.done(); });
    EXPECT_TRUE(result.failedWith<CancellationError>());
    EXPECT_EQ(abandonedOn, QThread::currentThread());
}

TEST(SignalWait, StopRequestedBeforeTheWaitEndsItWithoutSuspending)
{
    Pinger pinger;
    int abandoned = 0;
    std::stop_source source;
    source.request_stop();
    const auto result = test::startTask(awaitPing(&pinger, source.get_token(), &abandoned));
    // Checked without a loop turn in between: a stop that is already requested ends the task
    // within startTask(), and the abandon callback still runs once.
    EXPECT_TRUE(result.done());
    EXPECT_TRUE(result.failedWith<CancellationError>());
    EXPECT_EQ(abandoned, 1);
}

// Without this ending the coroutine would wait for a signal that can no longer come. The two
// checks together demand an error that callers can tell from a cancellation.
TEST(SignalWait, DestroyedObjectEndsTheWaitWithAnError)
{
    auto* pinger = new Pinger;
    int abandoned = 0;
    const auto result = test::startTask(awaitPing(pinger, {}, &abandoned));
    delete pinger;
    test::spinUntil([&] { return result.done(); });
    EXPECT_TRUE(result.failedWith<std::exception>());
    EXPECT_FALSE(result.failedWith<CancellationError>());
}

TEST(SleepFor, SleepsAndCanBeCancelled)
{
    QElapsedTimer clock;
    clock.start();
    test::runTask(sleepFor(30ms, {}));
    // Leaves 5 ms of slack; the exact lower bound is checked in NeverWakesEarly.
    EXPECT_GE(clock.elapsed(), 25);

    std::stop_source source;
    const auto result = test::startTask(sleepFor(10s, source.get_token()));
    QTimer::singleShot(10ms, [&source] { source.request_stop(); });
    test::spinUntil([&] { return result.done(); });
    EXPECT_TRUE(result.failedWith<CancellationError>());
}

// Qt's default coarse timer may fire up to 5 % early, depending on where in the second it was
// started; 50-200 ms past a whole second of the monotonic clock, a 1 s one fired after 951 ms.
TEST(SleepFor, NeverWakesEarly)
{
    using Clock = std::chrono::steady_clock;
    const auto pastWholeSecond = Clock::now().time_since_epoch() % 1s;
    // Sleeps until 150 ms past a whole second, inside the critical window. At 400 ms past, (1000 +
    // 150 - 400) % 1000 gives 750 ms; at 100 ms past it gives 50 ms. The added second keeps the
    // difference positive, and the remainder drops it again when it isn't needed.
    std::this_thread::sleep_for((1s + 150ms - pastWholeSecond) % 1s);
    const Clock::time_point start = Clock::now();
    test::runTask(sleepFor(1s, {}));
    EXPECT_GE(Clock::now() - start, 1s);
}

// Program, arguments and token are taken by value so that they live in the coroutine's frame;
// references to a caller's temporaries could dangle after the first suspension.
QCoro::Task<void> runProcess(QProcess* process, QString program, QStringList arguments, std::stop_token token)
{
    process->start(program, arguments);
    co_await waitForFinished(*process, std::move(token));
}

TEST(WaitForProcess, WaitsForExitAndReportsFailureToStart)
{
    QProcess process;
    test::runTask(runProcess(&process, QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, {}));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 3);

    // QProcess emits no finished() for a program that could not be started, only errorOccurred(),
    // so a wait for finished() alone would hang here.
    QProcess missing;
    test::runTask(runProcess(&missing, QStringLiteral("/nonexistent/program"), {}, {}));
    EXPECT_EQ(missing.error(), QProcess::FailedToStart);
}

TEST(WaitForProcess, CancelTerminatesTheProcessPromptly)
{
    QProcess process;
    std::stop_source source;
    const auto result
        = test::startTask(runProcess(&process, QStringLiteral("sleep"), {QStringLiteral("30")}, source.get_token()));
    // Makes sure the stop meets a running process and not one still starting.
    test::spinUntil([&] { return process.state() == QProcess::Running; });
    source.request_stop();
    test::spinUntil([&] { return result.done() && process.state() == QProcess::NotRunning; });
    EXPECT_TRUE(result.failedWith<CancellationError>());
    // CrashExit means that a signal ended the process; a `sleep` that ran its 30 seconds would
    // report NormalExit.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
}

TEST(WaitForProcess, CancelKillsAProcessThatIgnoresTermination)
{
    QProcess process;
    std::stop_source source;
    const auto result = test::startTask(runProcess(&process, QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; while :; do sleep 0.05; done")},
        source.get_token()));
    // The shell prints "ready" only after setting the trap, so this line proves that TERM is
    // already ignored. A stop before that could end the shell by TERM and never reach the kill.
    test::spinUntil([&] { return process.canReadLine(); });
    source.request_stop();
    test::spinUntil([&] { return result.done(); });
    EXPECT_TRUE(result.failedWith<CancellationError>());
    // The task may end before the process is dead, so the kill is awaited separately.
    test::spinUntil([&] { return process.state() == QProcess::NotRunning; });
}

QCoro::Task<void> fetch(QNetworkReply* reply, std::stop_token token)
{
    co_await waitForFinished(*reply, std::move(token));
}

// The server accepts the request but never replies, so only the cancellation can end the wait.
// `peerClosed` shows that the abort reached the network and did not merely finish the reply object
// locally.
TEST(WaitForReply, CancelAbortsTheRequestAndTheServerSeesTheConnectionClose)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    bool peerClosed = false;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] { received += peer->readAll(); });
        QObject::connect(peer, &QTcpSocket::disconnected, [&] { peerClosed = true; });
    });

    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/never-answers").arg(server.serverPort())))));
    std::stop_source source;
    const auto result = test::startTask(fetch(reply.get(), source.get_token()));
    // A request that is still queued is dropped without closing its connection: wait until it is on the wire.
    test::spinUntil([&] { return received.contains("\r\n\r\n"); });
    source.request_stop();
    // The two ends learn of the abort independently and in no fixed order, so the loop turns until
    // both have.
    test::spinUntil([&] { return result.done() && peerClosed; });
    EXPECT_TRUE(result.failedWith<CancellationError>());
    EXPECT_TRUE(reply->isFinished());
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
}

TEST(WaitForReply, FinishedReplyEndsTheWait)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer] {
            peer->readAll();
            peer->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            // Closes only after the pending response bytes have been written.
            peer->disconnectFromHost();
        });
    });
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())))));
    test::runTask(fetch(reply.get(), {}));
    // The wait leaves the body unread, so the caller can still fetch it afterwards.
    EXPECT_EQ(reply->readAll(), QByteArray("ok"));
}

} // namespace
} // namespace tarnwick

#include "CancellableWaitsTest.moc"
