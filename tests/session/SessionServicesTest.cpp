// Proves that the test session really provides what integration tests rely on, so that a broken
// session fails here loudly instead of making other tests skip or pass vacuously.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(SessionServices, WindowMapsOnTheXServer)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    window.resize(120, 80);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
}

TEST(SessionServices, TrayHostIsPresent)
{
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
}

TEST(SessionServices, SecretServiceAnswersOnTheSessionBus)
{
    auto bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), bus);
    ASSERT_TRUE(service.isValid()) << service.lastError().message().toStdString();
    const QVariant collections = service.property("Collections");
    ASSERT_TRUE(collections.isValid());
    EXPECT_FALSE(collections.value<QList<QDBusObjectPath>>().isEmpty());
}

} // namespace
