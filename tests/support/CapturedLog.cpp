/*
 * Routes Qt's log messages to the one live object through a file-level pointer, because a Qt
 * message handler is a plain function that carries no user data. One mutex guards that pointer and
 * the recorded list, so a test can read messages while other threads log.
 */
#include "support/CapturedLog.h"

#include <mutex>
#include <stdexcept>

namespace tarnwick::test {

namespace {

std::mutex logMutex;
CapturedLog* activeLog = nullptr;
QtMessageHandler previousHandler = nullptr;

} // namespace

void CapturedLog::capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        // The inner scope gives up the lock before the previous handler runs, so slow output there
        // does not hold up other users of the mutex.
        const std::lock_guard lock(logMutex);
        if (activeLog)
            activeLog->m_messages.emplace_back(QString::fromUtf8(context.category), message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

CapturedLog::CapturedLog()
{
    const std::lock_guard lock(logMutex);
    // Thrown before anything is changed, so the first object goes on capturing.
    if (activeLog)
        throw std::logic_error("only one CapturedLog at a time");
    activeLog = this;
    previousHandler = qInstallMessageHandler(capture);
}

CapturedLog::~CapturedLog()
{
    const std::lock_guard lock(logMutex);
    qInstallMessageHandler(previousHandler);
    activeLog = nullptr;
}

QStringList CapturedLog::messages(const QString& category) const
{
    const std::lock_guard lock(logMutex);
    QStringList found;
    for (const auto& [name, message] : m_messages) {
        if (name == category)
            found.append(message);
    }
    return found;
}

} // namespace tarnwick::test
