#include "app/StatusNotifierHostWatch.h"
#include "app/XEmbedTrayWatch.h"
#include "support/BusStandIns.h"
#include "support/CaseName.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

struct DisplayCase {
    const char* name;
    QString display;
    int screen;
};

class X11ScreenNumber : public testing::TestWithParam<DisplayCase> { };

TEST_P(X11ScreenNumber, IsTheNumberAfterTheDisplaysDot)
{
    EXPECT_EQ(x11ScreenNumber(GetParam().display), GetParam().screen);
}

// Only the part after the dot counts: "host:12.3" gives 3, not 12. A missing or unreadable number
// gives 0.
INSTANTIATE_TEST_SUITE_P(Displays, X11ScreenNumber,
    testing::Values(DisplayCase {"none", {}, 0}, DisplayCase {"display only", u":0"_s, 0},
        DisplayCase {"second screen", u":0.1"_s, 1}, DisplayCase {"host and screen", u"host:12.3"_s, 3},
        DisplayCase {"not a number", u":1.x"_s, 0}),
    test::CaseName());

// A StatusNotifier watcher that comes, goes and comes back on a bus of the test's own.
TEST(StatusNotifierHostWatch, FollowsTheWatcherAsItComesGoesAndComesBack)
{
    const ::test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.problem().toStdString();
    const QString name = u"watch"_s;
    int changes = 0;
    StatusNotifierHostWatch watch(QDBusConnection::connectToBus(bus.address(), name), [&changes] { ++changes; });
    // This leaves time for a mistaken first report; without a watcher there must be none.
    QTest::qWait(200);
    EXPECT_FALSE(watch.hasHost());
    EXPECT_EQ(changes, 0);

    ::test::StatusNotifierWatcherStandIn host;
    const auto startHost = [&] {
        return std::make_unique<::test::BusService>(QString::fromUtf16(::test::StatusNotifierWatcherStandIn::service),
            QString::fromUtf16(::test::StatusNotifierWatcherStandIn::path), host, bus.address());
    };
    auto service = startHost();
    ASSERT_TRUE(service->registered());
    EXPECT_TRUE(QTest::qWaitFor([&watch] { return watch.hasHost(); }, 10'000));
    EXPECT_EQ(changes, 1);

    // Destroying the service takes the name off the bus, while the host object lives on for the
    // next registration.
    service.reset();
    EXPECT_TRUE(QTest::qWaitFor([&watch] { return !watch.hasHost(); }, 10'000));
    EXPECT_EQ(changes, 2);

    service = startHost();
    EXPECT_TRUE(QTest::qWaitFor([&watch] { return watch.hasHost(); }, 10'000));
    EXPECT_EQ(changes, 3);
    QDBusConnection::disconnectFromBus(name);
}

} // namespace
} // namespace tarnwick
