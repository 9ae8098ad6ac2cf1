#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarnwick::test {

// A home, configuration and runtime folder of their own for the programs of one test.
class ProgramSession {
public:
    ProgramSession();

    QProcessEnvironment environment() const;
    QString runtimeFolder() const { return m_root.filePath(QStringLiteral("runtime")); }
    QString settingsFilePath() const { return m_root.filePath(QStringLiteral("config/Tarnwick/Tarnwick.conf")); }

private:
    QTemporaryDir m_root;
};

// Makes programs started with `environment` take Breeze Dark, as a Plasma session keeps it: Qt's
// KDE theme then gives the application that palette.
void preferBreezeDark(QProcessEnvironment& environment);

// Waits until a trayer panel has a window on the environment's display; false at the deadline.
bool waitForTrayHost(const QProcessEnvironment& environment, const QDeadlineTimer& deadline);

// Whether the X window sits inside another window (as in a tray) rather than on the root window.
bool isEmbedded(const QByteArray& window);

// The built (or installed) tarnwick program as a child process; killed if still running at the end.
class TarnwickProcess {
public:
    static QString builtProgram();

    explicit TarnwickProcess(const QProcessEnvironment& environment, const QString& program = builtProgram(),
        const QStringList& arguments = {});
    ~TarnwickProcess();

    // Waits until the program's tray icon is on screen; false when it ended first or the liveness
    // limit passed.
    bool waitUntilInTray();
    // The visible windows of the program now that match xdotool's `search` options.
    QList<QByteArray> windows(const QString& search = {});
    // Waits until the program shows at least `count` windows that match xdotool's `search`
    // options, and answers their ids; fewer when it ended first or the liveness limit passed.
    QList<QByteArray> waitForWindows(const QString& search = {}, qsizetype count = 1);
    // Waits for the end; a program still running after the liveness limit is killed and reported
    // as not finished.
    bool waitForExit();
    void kill();
    // Sends `signal` to the program.
    void signal(int signal);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // The program's windows on screen now, by their X window ids.
    QStringList visibleWindows() const;
    qint64 processId() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QString standardError();

private:
    QProcess m_process;
    QByteArray m_standardError;
};

} // namespace tarnwick::test
