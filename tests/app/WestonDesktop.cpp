/*
 * Runs a headless weston with XWayland and a tray host for tests that need a Wayland desktop. The
 * constructor blocks until weston's log names its X display, then starts trayer there and waits
 * for it. Either failure ends up in m_problem instead of being thrown. sessionEnvironment() then
 * points a program at both displays.
 */
#include "WestonDesktop.h"

#include "app/TarnwickProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <chrono>

namespace tarnwick::test {
namespace {

constexpr auto livenessLimit = std::chrono::seconds(10);

} // namespace

// The random part of the socket name keeps desktops that run at the same time apart.
WestonDesktop::WestonDesktop(const QString& runtimeFolder)
    : m_socket(QStringLiteral("tarnwick-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    // Without these variables, weston cannot pick up the display of the session the tests run in.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_weston.setProcessEnvironment(environment);
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
    m_weston.start(QStringLiteral("weston"),
        {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
            QStringLiteral("--socket=") + m_socket, QStringLiteral("--idle-time=0")});
    // weston says "xserver listening on display :N" once XWayland may be started by a client.
    const QRegularExpression announcement(QStringLiteral("xserver listening on display (:\\d+)"));
    QByteArray log;
    const QDeadlineTimer deadline(livenessLimit);
    while (!deadline.hasExpired() && m_weston.state() != QProcess::NotRunning) {
        m_weston.waitForReadyRead(100);
        // The announcement may arrive in pieces, so the whole log so far is searched each time.
        log += m_weston.readAll();
        if (const QRegularExpressionMatch match = announcement.match(QString::fromLocal8Bit(log)); match.hasMatch()) {
            m_xDisplay = match.captured(1);
            // The tray host is the first X client: it starts XWayland.
            environment.insert(QStringLiteral("DISPLAY"), m_xDisplay);
            m_trayHost.setProcessEnvironment(environment);
            m_trayHost.start(QStringLiteral("trayer"),
                {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                    QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                    QStringLiteral("200"), QStringLiteral("--heighttype"), QStringLiteral("pixel"),
                    QStringLiteral("--height"), QStringLiteral("24")});
            // Both waits share one deadline: if weston takes three seconds, seven are left for the
            // tray host.
            if (!waitForTrayHost(environment, deadline))
                m_problem = QStringLiteral("the tray host did not start on XWayland");
            return;
        }
    }
    // This is reached on a timeout or when weston exits early, and its log goes into the message.
    m_problem = QStringLiteral("weston did not announce XWayland: ") + QString::fromLocal8Bit(log);
}

WestonDesktop::~WestonDesktop()
{
    // The tray host is a client of weston's X server, so it ends first.
    m_trayHost.kill();
    m_trayHost.waitForFinished();
    m_weston.kill();
    m_weston.waitForFinished();
}

QProcessEnvironment WestonDesktop::sessionEnvironment(QProcessEnvironment environment) const
{
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    environment.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return environment;
}

} // namespace tarnwick::test
