// A desktop portal backend for tests: takes the bus name given as its argument on the session
// bus and serves GlobalShortcuts, Screenshot, Access and the test's control interface.
#include "TestPortalBackend.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace tarnwick;
    using namespace tarnwick::test;
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: tarnwick-test-portal BUS-NAME\n", stderr);
        return 2;
    }
    registerPortalTypes();
    // The adaptors belong to the one object the frontend calls.
    QObject portal;
    auto* shortcuts = new GlobalShortcutsBackend(&portal);
    auto* screenshot = new ScreenshotBackend(&portal);
    new AccessBackend(&portal);
    new TestPortalControl(&portal, *shortcuts, *screenshot);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool registered = bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal)
        && bus.registerService(QString::fromLocal8Bit(argv[1]));
    if (!registered) {
        std::fprintf(stderr, "tarnwick-test-portal: %s\n", bus.lastError().message().toLocal8Bit().constData());
        return 1;
    }
    return QCoreApplication::exec();
}
