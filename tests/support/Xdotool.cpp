/*
 * Runs xdotool as a child process and blocks until it ends; both public functions go through
 * run(), one keeping the status, the other the output.
 */
#include "support/Xdotool.h"

#include <QProcess>

#include <chrono>

namespace tarnwick::test {

namespace {

struct Run {
    int status = -1;
    QByteArray output;
};

Run run(const QString& commands)
{
    constexpr auto livenessLimit = std::chrono::seconds(10);
    QProcess process;
    // No shell or quoting is involved, so an argument can't itself contain a space.
    process.start(QStringLiteral("xdotool"), commands.split(u' ', Qt::SkipEmptyParts));
    // Also false when the program fails to start, which therefore yields -1 too.
    if (!process.waitForFinished(static_cast<int>(std::chrono::milliseconds(livenessLimit).count()))) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // exitCode() is meaningful only after a normal exit, so a crash maps to -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

} // namespace

int xdotool(const QString& commands)
{
    return run(commands).status;
}

QByteArray xdotoolOutput(const QString& commands)
{
    const Run result = run(commands);
    return result.status == 0 ? result.output : QByteArray();
}

} // namespace tarnwick::test
