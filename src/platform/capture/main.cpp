// tarnwick-screencapture -i -x PATH: interactive region selection over a grab of the screens.
// Exit 0 with a PNG at PATH, 1 when the user cancels, otherwise a one-line reason on standard error.
#include "platform/capture/CaptureArguments.h"
#include "platform/capture/DisplayAccess.h"
#include "platform/capture/ExitStatus.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/capture/TerminationSignals.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

int finish(tarnwick::ExitStatus status, const QString& message)
{
    if (!message.isEmpty())
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return static_cast<int>(status);
}

// Standard error is the capture service's error text, so Qt's own chatter stays off it.
void keepQtMessagesQuiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tarnwick;
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const std::optional<QString> outputPath = outputPathFromArguments(arguments);
    if (!outputPath)
        return finish(ExitStatus::usage, captureUsage());
    if (const auto problem = displayProblem(SessionEnvironment::current(), canConnectToX11))
        return finish(ExitStatus::failed, *problem);

    TerminationSignals::blockInProcess();
    qInstallMessageHandler(keepQtMessagesQuiet);
    // Grabbing the screens needs X11 itself, also where a Wayland platform plugin would be chosen.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const CaptureResult result = runCapture(*outputPath);
    return finish(result.status, result.message);
}
