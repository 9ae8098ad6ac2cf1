/*
 * Runs the tarnwick program as a child process in folders of its own and watches it from outside
 * through xdotool and xwininfo. A ProgramSession makes the folders and hands out an environment
 * that points at them; a test may change that environment before it goes into a TarnwickProcess,
 * whose constructor starts the program. The waits then poll for visible windows by process id, or
 * for the program's end, within one shared time limit. The session must outlive the process, as
 * its folders are removed with it.
 */
#include "app/TarnwickProcess.h"

#include "support/TestFiles.h"
#include "support/Xdotool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <chrono>

#include <signal.h>
#include <sys/prctl.h>

namespace tarnwick::test {
namespace {

// Bounds both the wait for windows and the wait for the program's end.
constexpr auto livenessLimit = std::chrono::seconds(10);

} // namespace

// Call it before the program starts, with an environment whose XDG_CONFIG_HOME is an existing
// folder: the colours go into a file there, and the two variables make Qt choose its KDE theme,
// which reads them.
void preferBreezeDark(QProcessEnvironment& environment)
{
    writeFile(QDir(environment.value(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("kdeglobals")),
        "[Colors:Window]\nBackgroundNormal=32,35,38\nForegroundNormal=252,252,252\n"
        "[Colors:View]\nBackgroundNormal=20,22,24\nForegroundNormal=252,252,252\n"
        "[Colors:Button]\nBackgroundNormal=41,44,48\nForegroundNormal=252,252,252\n"
        "[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=252,252,252\n");
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
}

bool waitForTrayHost(const QProcessEnvironment& environment, const QDeadlineTimer& deadline)
{
    while (!deadline.hasExpired()) {
        QProcess search;
        // The search looks at the display of this environment, which may differ from the test's
        // own.
        search.setProcessEnvironment(environment);
        search.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("trayer")});
        // The time left bounds the search itself, so an xdotool that hangs cannot outlast the
        // deadline.
        if (search.waitForFinished(static_cast<int>(deadline.remainingTime())) && search.exitCode() == 0
            && !search.readAllStandardOutput().trimmed().isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool isEmbedded(const QByteArray& window)
{
    // Unlike waitForTrayHost, this inherits the test's own environment, so DISPLAY there must name
    // the window's display. A window that has gone makes xwininfo fail, which counts as not
    // embedded.
    QProcess info;
    info.start(
        QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), QString::fromLatin1(window)});
    if (!info.waitForFinished() || info.exitCode() != 0)
        return false;
    for (const QByteArray& line : info.readAllStandardOutput().split('\n')) {
        if (line.trimmed().startsWith("Parent window id:"))
            return !line.contains("(the root window)");
    }
    return false;
}

ProgramSession::ProgramSession()
{
    for (const char* folder : {"home", "config", "data", "runtime"})
        QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
    // Mode 0700, which the XDG specification demands of a runtime folder and Qt checks.
    QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment ProgramSession::environment() const
{
    // Starts from the test's environment, so that DISPLAY and the session bus stay as they are
    // unless a test replaces them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    // The program picks its platform itself.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

QString TarnwickProcess::builtProgram()
{
    return qEnvironmentVariable("TARNWICK_TEST_BIN_DIR") + QStringLiteral("/tarnwick");
}

TarnwickProcess::TarnwickProcess(
    const QProcessEnvironment& environment, const QString& program, const QStringList& arguments)
{
    m_process.setProcessEnvironment(environment);
    // A test that aborts runs no destructor: the program must not live on holding the shortcuts.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The modifier runs in the child between fork and exec, and the death signal it sets survives
    // the exec. start() returns without waiting, which is why the window searches begin with
    // waitForStarted().
    m_process.start(program, arguments);
}

TarnwickProcess::~TarnwickProcess()
{
    kill();
}

bool TarnwickProcess::waitUntilInTray()
{
    return !waitForWindows().isEmpty();
}

QList<QByteArray> TarnwickProcess::windows(const QString& search)
{
    // Without a running program there is no process id to search by.
    if (!m_process.waitForStarted())
        return {};
    // xdotool walks the window tree while windows move in it (a tray embedding the icon), and may
    // list one twice.
    QList<QByteArray> found;
    // With --all a window must meet the process id and the extra options together; xdotool would
    // otherwise accept either.
    for (const QByteArray& window :
        xdotoolOutput(QStringLiteral("search --all --onlyvisible --pid %1 %2").arg(m_process.processId()).arg(search))
            .split('\n')) {
        if (!window.isEmpty() && !found.contains(window))
            found.append(window);
    }
    return found;
}

QList<QByteArray> TarnwickProcess::waitForWindows(const QString& search, qsizetype count)
{
    if (!m_process.waitForStarted())
        return {};
    const QDeadlineTimer deadline(livenessLimit);
    QList<QByteArray> found;
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        // Kept across rounds, so that at the limit the caller gets the windows of the last search,
        // even if they are too few.
        found = windows(search);
        if (found.size() >= count)
            break;
        // Runs the event loop, through which QProcess also notices that the program has ended.
        QTest::qWait(50);
    }
    return found;
}

QStringList TarnwickProcess::visibleWindows() const
{
    const QByteArray found = xdotoolOutput(QStringLiteral("search --onlyvisible --pid %1").arg(m_process.processId()));
    return QString::fromLatin1(found).split(u'\n', Qt::SkipEmptyParts);
}

bool TarnwickProcess::waitForExit()
{
    if (m_process.waitForFinished(static_cast<int>(std::chrono::milliseconds(livenessLimit).count())))
        return true;
    kill();
    return false;
}

void TarnwickProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Returns once the process is reaped, so its locks and key grabs are free for the next start.
    m_process.waitForFinished();
}

void TarnwickProcess::signal(int signal)
{
    // A process that is not running has id 0, and ::kill with 0 would signal the test's own
    // process group.
    if (m_process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
}

QString TarnwickProcess::standardError()
{
    // Reading drains the pipe, so the text is gathered here: each call answers everything written
    // so far, and a test can ask repeatedly or count a message.
    m_standardError += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_standardError);
}

} // namespace tarnwick::test
