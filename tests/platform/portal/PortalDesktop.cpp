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

constexpr auto livenessLimit = 10s;
const QString backendName = QStringLiteral("org.freedesktop.impl.portal.desktop.tarnwicktest");
const QString desktopName = QStringLiteral("tarnwicktest");

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

QString busConfiguration(const QString& serviceFolder)
{
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                          "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen><servicedir>%1</servicedir>"
                          "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        .arg(serviceFolder);
}

} // namespace

PortalDesktop::PortalDesktop(Options options)
{
    const QDir folder(m_folder.path());
    folder.mkpath(QStringLiteral("services"));
    folder.mkpath(QStringLiteral("portals"));
    writeText(
        folder.filePath(QStringLiteral("bus.conf")), busConfiguration(folder.filePath(QStringLiteral("services"))));
    const QString interfaces = options.globalShortcuts
        ? QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts;org.freedesktop.impl.portal.Screenshot;"
                         "org.freedesktop.impl.portal.Access;")
        : QStringLiteral("org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.Access;");
    writeText(folder.filePath(QStringLiteral("portals/tarnwicktest.portal")),
        QStringLiteral("[portal]\nDBusName=%1\nInterfaces=%2\nUseIn=%3\n").arg(backendName, interfaces, desktopName));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess& bus = start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
            QStringLiteral("--config-file=") + folder.filePath(QStringLiteral("bus.conf"))},
        environment);
    const QDeadlineTimer deadline(livenessLimit);
    while (!bus.canReadLine() && !deadline.hasExpired() && bus.state() != QProcess::NotRunning)
        bus.waitForReadyRead(100);
    m_busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    if (m_busAddress.isEmpty()) {
        fail(QStringLiteral("the private bus did not start: ") + QString::fromLocal8Bit(bus.readAllStandardError()));
        return;
    }
    m_connectionName = QStringLiteral("portal-desktop-") + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection::connectToBus(m_busAddress, m_connectionName);

    environment = sessionEnvironment(environment);
    QProcess& backend
        = start(qEnvironmentVariable("TARNWICK_TEST_BIN_DIR") + QStringLiteral("/../tests/tarnwick-test-portal"),
            {backendName}, environment);
    if (!waitForName(backendName, backend)) {
        fail(QStringLiteral("the test portal backend did not start: ")
            + QString::fromLocal8Bit(backend.readAllStandardError()));
        return;
    }

    environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), folder.filePath(QStringLiteral("portals")));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktopName);
    QProcess& frontend = start(QStringLiteral("/usr/libexec/xdg-desktop-portal"), {}, environment);
    if (!waitForName(QStringLiteral("org.freedesktop.portal.Desktop"), frontend))
        fail(QStringLiteral("xdg-desktop-portal did not start: ")
            + QString::fromLocal8Bit(frontend.readAllStandardError()));
}

PortalDesktop::~PortalDesktop()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    // The bus last: the others end with it anyway.
    for (auto process = m_processes.rbegin(); process != m_processes.rend(); ++process) {
        (*process)->kill();
        (*process)->waitForFinished();
    }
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
    return connection().call(call, QDBus::Block, static_cast<int>(std::chrono::milliseconds(livenessLimit).count()));
}

QProcess& PortalDesktop::start(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    auto& process = *m_processes.emplace_back(std::make_unique<QProcess>());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process;
}

bool PortalDesktop::waitForName(const QString& name, QProcess& owner)
{
    const QDeadlineTimer deadline(livenessLimit);
    while (!deadline.hasExpired() && owner.state() != QProcess::NotRunning) {
        if (connection().interface()->isServiceRegistered(name))
            return true;
        QTest::qWait(20);
    }
    return false;
}

void PortalDesktop::fail(const QString& problem)
{
    m_problem = problem;
}

} // namespace tarnwick::test
