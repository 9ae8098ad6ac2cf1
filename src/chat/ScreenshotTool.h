#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <stop_token>

namespace tarnwick {

// Runs the interactive screenshot program with `arguments` and waits until it has ended. Exit
// status 0 is success; 1 fails with ScreenshotCaptureError::cancelled(); any other status, or
// death by a signal, fails with screenshotToolFailed() carrying the trimmed standard error. A
// program that is not an executable file fails with screenshotToolUnavailable(), one that cannot
// be launched with std::runtime_error carrying the platform's text. A stop terminates the program
// and ends with CancellationError once it has gone; a stop before the launch launches nothing.
QCoro::Task<void> runScreenshotTool(QString program, QStringList arguments, std::stop_token token);

} // namespace tarnwick
