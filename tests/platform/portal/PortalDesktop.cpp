/*
 * Builds a portal desktop for tests out of a private bus, a test backend and the installed
 * xdg-desktop-portal as frontend, with its configuration in a temporary folder. The constructor
 * goes through them in order of dependency and stops at the first one that fails, leaving the
 * reason in m_problem. The frontend is either started and waited for at once, or left for the bus
 * to start through a script that waits for a gate file, which letFrontendStart creates.
 */
#include "PortalDesktop.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>

#include <chrono>

namespace tarnwick::test {
namespace {

using namespace std::chrono_literals;

// A limit for things that have gone wrong; waiting ends as soon as the name or the reply is there.
constexpr auto livenessLimit = 10s;
const QString backendName = QStringLiteral("org.freedesktop.impl.portal.desktop.tarnwicktest");
// Written to UseIn in the portal file and set as XDG_CURRENT_DESKTOP for the frontend; the two
// must match for it to choose the test backend.
const QString desktopName = QStringLiteral("tarnwicktest");

const QString frontendName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString frontendProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal");

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

// The shell expands nothing inside single quotes. A quote in the text closes them, adds an escaped
// quote and opens them again: it's becomes 'it'\''s'.
QString shellQuoted(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

} // namespace

PortalDesktop::PortalDesktop(Options options)
{
    const QDir folder(m_folder.path());
    folder.mkpath(QStringLiteral("services"));
    folder.mkpath(QStringLiteral("portals"));
    // Tells the frontend what the backend implements. Without GlobalShortcuts in the list it does
    // not offer that portal, while Screenshot stays available.
    const QString interfaces = options.globalShortcuts
        ? QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts;org.freedesktop.impl.portal.Screenshot;"
                         "org.freedesktop.impl.portal.Access;")
        : QStringLiteral("org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.Access;");
    writeText(folder.filePath(QStringLiteral("portals/tarnwicktest.portal")),
        QStringLiteral("[portal]\nDBusName=%1\nInterfaces=%2\nUseIn=%3\n").arg(backendName, interfaces, desktopName));

    m_bus = std::make_unique<::test::PrivateBus>(folder.filePath(QStringLiteral("services")));
    m_busAddress = m_bus->address();
    // Returns before m_connectionName is set, so the destructor finds no connection to drop.
    if (m_busAddress.isEmpty()) {
        fail(m_bus->problem());
        return;
    }
    // Connection names are shared by the whole process, so each object needs its own for two
    // desktops to exist side by side.
    m_connectionName = QStringLiteral("portal-desktop-") + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection::connectToBus(m_busAddress, m_connectionName);

    QProcessEnvironment environment = sessionEnvironment(QProcessEnvironment::systemEnvironment());
    QProcess& backend
        = start(qEnvironmentVariable("TARNWICK_TEST_BIN_DIR") + QStringLiteral("/../tests/tarnwick-test-portal"),
            {backendName}, environment);
    if (!waitForName(backendName, backend)) {
        fail(QStringLiteral("the test portal backend did not start: ")
            + QString::fromLocal8Bit(backend.readAllStandardError()));
        return;
    }

    // Added after the backend has started, so only the frontend gets these two variables.
    environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), folder.filePath(QStringLiteral("portals")));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktopName);
    // Nothing is started or waited for here: the frontend first runs when a message to its name
    // makes the bus start it.
    if (options.frontendStartsWhenLet) {
        describeFrontendService(environment);
        return;
    }
    QProcess& frontend = start(frontendProgram, {}, environment);
    if (!waitForName(frontendName, frontend))
        fail(QStringLiteral("xdg-desktop-portal did not start: ")
            + QString::fromLocal8Bit(frontend.readAllStandardError()));
}

PortalDesktop::~PortalDesktop()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    // Goes backwards, so that the frontend ends before the backend it relies on.
    for (auto process = m_processes.rbegin(); process != m_processes.rend(); ++process) {
        (*process)->kill();
        (*process)->waitForFinished();
    }
}

void PortalDesktop::describeFrontendService(const QProcessEnvironment& environment)
{
    const QDir folder(m_folder.path());
    // The script looks for the gate every 0.05 seconds, at most 400 times, which is about 20
    // seconds. After that it starts the frontend even if the gate never came.
    const QString script = folder.filePath(QStringLiteral("frontend.sh"));
    // Waits for the gate at most as long as the bus waits for a service to start.
    QString text
        = QStringLiteral("#!/bin/sh\ni=0\nwhile [ ! -e %1 ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n")
              .arg(shellQuoted(folder.filePath(QStringLiteral("gate"))));
    // A service started by the bus does not get the environment passed in here, so the script has
    // to export what the frontend needs.
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_DESKTOP_PORTAL_DIR", "XDG_CURRENT_DESKTOP"}) {
        const QString key = QString::fromLatin1(name);
        text += QStringLiteral("export %1=%2\n").arg(key, shellQuoted(environment.value(key)));
    }
    // exec puts the frontend in the shell's place, so it runs as the very process the bus started.
    text += QStringLiteral("exec %1\n").arg(frontendProgram);
    writeText(script, text);
    writeText(folder.filePath(QStringLiteral("services/frontend.service")),
        QStringLiteral("[D-BUS Service]\nName=%1\nExec=/bin/sh %2\n").arg(frontendName, script));
}

void PortalDesktop::letFrontendStart() const
{
    // The script only tests that the file exists, so it can be empty.
    writeText(QDir(m_folder.path()).filePath(QStringLiteral("gate")), {});
}

bool PortalDesktop::isFrontendUp() const
{
    // Asks only whether the name has an owner, which does not make the bus start the frontend as a
    // call to it would.
    return connection().interface()->isServiceRegistered(frontendName);
}

QDBusConnection PortalDesktop::connection() const
{
    return QDBusConnection(m_connectionName);
}

QProcessEnvironment PortalDesktop::sessionEnvironment(QProcessEnvironment environment) const
{
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    return environment;
}

QDBusMessage PortalDesktop::control(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(backendName, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.tarnwick.TestPortal"), method);
    call.setArguments(arguments);
    // Blocks this thread until the reply comes or the limit passes; 10s becomes 10000, as the
    // timeout is an int in milliseconds.
    return connection().call(call, QDBus::Block, static_cast<int>(std::chrono::milliseconds(livenessLimit).count()));
}

QProcess& PortalDesktop::start(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    // Each QProcess has its own allocation, so a reference returned earlier stays valid when later
    // processes are added.
    auto& process = *m_processes.emplace_back(std::make_unique<QProcess>());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process;
}

bool PortalDesktop::waitForName(const QString& name, QProcess& owner)
{
    const QDeadlineTimer deadline(livenessLimit);
    // Gives up at once when the process has ended, so that a program that cannot run is reported
    // without using up the 10 seconds. The qWait below handles events, through which QProcess
    // notices such an end.
    while (!deadline.hasExpired() && owner.state() != QProcess::NotRunning) {
        if (connection().interface()->isServiceRegistered(name))
            return true;
        QTest::qWait(20);
    }
    return false;
}

// Only records the text; the constructor has to return by itself where later steps depend on the
// one that failed.
void PortalDesktop::fail(const QString& problem)
{
    m_problem = problem;
}

} // namespace tarnwick::test
