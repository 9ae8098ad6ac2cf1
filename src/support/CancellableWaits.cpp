/*
 * Lets coroutines wait for a timer, a process or a network reply by suspending on the object's Qt
 * signals until one fires or the token asks to stop. Each wait hands over a callback that ends the
 * underlying work on a stop. The waits on processes and replies look at the current state first,
 * because a signal emitted before the wait began would not come again.
 */
#include "support/CancellableWaits.h"

#include "support/SignalWait.h"

#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

namespace tarnwick {

namespace {

// How long a terminated process may take to exit before it is killed.
constexpr std::chrono::milliseconds processKillGrace {2000};

void terminateThenKill(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // With the process as the timer's context, destroying it within the grace period also drops
    // the pending kill, so the captured pointer is not used afterwards.
    QTimer::singleShot(processKillGrace, &process, [target = &process] {
        if (target->state() != QProcess::NotRunning)
            target->kill();
    });
}

} // namespace

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token token)
{
    QTimer timer;
    timer.setSingleShot(true);
    // The default coarse timer of Qt 6.4 may fire up to 5 % early: a 2 s one was measured firing
    // after 1.90 s when started 100-200 ms past a whole second. The waits slept here are timed.
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    SignalWait timeout = waitForSignals(
        &timer, std::move(token), [&timer] { timer.stop(); }, &QTimer::timeout);
    co_await std::move(timeout);
}

QCoro::Task<void> waitForFinished(QProcess& process, std::stop_token token)
{
    if (process.state() == QProcess::NotRunning) {
        // No wait is set up on this path to notice a stop, so the token is checked by hand.
        throwIfStopped(token);
        co_return;
    }
    SignalWait finished(
        &process, std::move(token), [&process] { terminateThenKill(process); },
        [&process](const SignalWait::Wake& wake) {
            return QList<QMetaObject::Connection> {
                QObject::connect(&process, &QProcess::finished, &process, [wake] { wake(); }),
                QObject::connect(&process, &QProcess::errorOccurred, &process,
                    [wake](QProcess::ProcessError error) {
                        // QProcess does not emit finished() when the start fails, so this error
                        // has to wake the wait; a crash is followed by finished() and needs no
                        // case here.
                        if (error == QProcess::FailedToStart)
                            wake();
                    }),
            };
        });
    co_await std::move(finished);
}

QCoro::Task<void> waitForFinished(QNetworkReply& reply, std::stop_token token)
{
    if (reply.isFinished()) {
        throwIfStopped(token);
        co_return;
    }
    SignalWait finished = waitForSignals(
        &reply, std::move(token), [&reply] { reply.abort(); }, &QNetworkReply::finished);
    co_await std::move(finished);
}

QCoro::Task<void> waitForReadyReadOrFinished(QNetworkReply& reply, std::stop_token token)
{
    if (reply.isFinished() || reply.bytesAvailable() > 0) {
        // A reply with bytes waiting may still be downloading, so it is aborted before the
        // exception leaves.
        if (token.stop_requested()) {
            reply.abort();
            throw CancellationError();
        }
        co_return;
    }
    // Both signals are needed, as a reply can finish without delivering any further body.
    SignalWait progress = waitForSignals(
        &reply, std::move(token), [&reply] { reply.abort(); }, &QNetworkReply::finished, &QNetworkReply::readyRead);
    co_await std::move(progress);
}

} // namespace tarnwick
