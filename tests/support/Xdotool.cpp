#include "support/Xdotool.h"

#include <QProcess>

#include <chrono>

namespace tarnwick::test {

int xdotool(const QString& commands)
{
    constexpr auto livenessLimit = std::chrono::seconds(10);
    QProcess process;
    process.start(QStringLiteral("xdotool"), commands.split(u' ', Qt::SkipEmptyParts));
    if (!process.waitForFinished(static_cast<int>(std::chrono::milliseconds(livenessLimit).count()))) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace tarnwick::test
