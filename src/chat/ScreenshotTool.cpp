#include "chat/ScreenshotTool.h"

#include "chat/ScreenshotCaptureError.h"
#include "support/CancellableWaits.h"
#include "support/CancellationError.h"
#include "support/UTF8.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <stdexcept>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// The most standard-error output kept; a chatty program is drained but the rest is dropped.
constexpr qsizetype maxStandardErrorBytes = 16 * 1024;

// Drains the process's standard error while it runs, so it never blocks on a full pipe.
class StandardErrorCollector {
public:
    explicit StandardErrorCollector(QProcess& process)
        : m_process(process),
          m_connection(QObject::connect(&process, &QProcess::readyReadStandardError, &process, [this] { drain(); }))
    {
    }
    StandardErrorCollector(const StandardErrorCollector&) = delete;
    StandardErrorCollector& operator=(const StandardErrorCollector&) = delete;
    ~StandardErrorCollector() { QObject::disconnect(m_connection); }

    // The text written, trimmed; empty when it is not UTF-8. Call after the process has ended.
    QString text()
    {
        drain();
        std::optional<QString> decoded;
        if (m_truncated) {
            // Stateful decoding: a character cut by the bound stays pending instead of being an error.
            QStringDecoder decoder(QStringDecoder::Utf8);
            QString decodedText = decoder.decode(m_kept);
            if (!decoder.hasError())
                decoded = std::move(decodedText);
        } else {
            decoded = decodeUTF8(m_kept);
        }
        return decoded.value_or(QString()).trimmed();
    }

private:
    void drain()
    {
        const QByteArray chunk = m_process.readAllStandardError();
        const qsizetype room = maxStandardErrorBytes - m_kept.size();
        if (chunk.size() > room)
            m_truncated = true;
        m_kept.append(chunk.first(std::min(room, chunk.size())));
    }

    QProcess& m_process;
    QMetaObject::Connection m_connection;
    QByteArray m_kept;
    bool m_truncated = false;
};

} // namespace

QCoro::Task<void> runScreenshotTool(QString program, QStringList arguments, std::stop_token token)
{
    const QFileInfo tool(program);
    if (!tool.isFile() || !tool.isExecutable())
        throw ScreenshotCaptureError::screenshotToolUnavailable();
    // Nobody waits for a selection that would appear after a cancellation, so do not show one.
    throwIfStopped(token);

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    StandardErrorCollector standardError(process);
    // The selection holds the pointer and the keyboard: it must never outlive the application,
    // however that ends (a quit leaves this frame suspended, a kill runs no code at all).
    const pid_t application = ::getpid();
    process.setChildProcessModifier([application] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != application)
            ::raise(SIGTERM);
    });
    process.start();

    bool cancelled = false;
    try {
        co_await waitForFinished(process, token);
    } catch (const CancellationError&) {
        cancelled = true;
    }
    if (cancelled) {
        // The stop has terminated the tool; let it go before the process object does.
        const std::stop_token noStop;
        co_await waitForFinished(process, noStop);
        throw CancellationError();
    }
    throwIfStopped(token);
    if (process.error() == QProcess::FailedToStart)
        throw std::runtime_error(process.errorString().toStdString());

    // A signal is never the user's cancel, whatever its number.
    if (process.exitStatus() == QProcess::CrashExit)
        throw ScreenshotCaptureError::screenshotToolFailed(standardError.text());
    switch (process.exitCode()) {
    case 0:
        co_return;
    case 1:
        throw ScreenshotCaptureError::cancelled();
    default:
        throw ScreenshotCaptureError::screenshotToolFailed(standardError.text());
    }
}

} // namespace tarnwick
