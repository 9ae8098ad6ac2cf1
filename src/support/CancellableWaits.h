#pragma once

#include <QCoroTask>

#include <chrono>
#include <stop_token>

class QNetworkReply;
class QProcess;

namespace tarnwick {

// Cancellable waits for the flows' coroutines. Each one ends with CancellationError as soon as
// the token asks to stop, and stops the work it waits for. They must be awaited on the thread
// that owns the awaited object; the object must outlive the wait.

// Sleeps for at least `duration` (a precise timer, never early); a stop stops the timer.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token token);

// Waits until a started process has finished or failed to start; returns at once when it is not
// running. A stop terminates the process and kills it if it is still running a moment later.
QCoro::Task<void> waitForFinished(QProcess& process, std::stop_token token);

// Waits until the reply has finished; a stop aborts it.
QCoro::Task<void> waitForFinished(QNetworkReply& reply, std::stop_token token);

// Waits until the reply has more body to read or has finished; a stop aborts it.
QCoro::Task<void> waitForReadyReadOrFinished(QNetworkReply& reply, std::stop_token token);

} // namespace tarnwick
