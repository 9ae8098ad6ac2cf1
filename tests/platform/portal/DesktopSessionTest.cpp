/*
 * Tests how the session kind follows from environment variables and how the version of a portal
 * interface is found, once by a blocking question and once through a callback. Most portal tests
 * run against a PortalDesktop and make sure that it is ready before they ask. In the callback
 * tests the outer optional says whether an answer came and the inner one whether it held a
 * version.
 */
#include "platform/portal/DesktopSession.h"

#include "PortalDesktop.h"
#include "support/CaseName.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::PrintTo;

// An empty string stands for a variable that is not set at all.
struct SessionCase {
    const char* name;
    QString waylandDisplay;
    QString sessionType;
    DesktopSessionKind expected;
};

class DesktopSessionKindTest : public testing::TestWithParam<SessionCase> { };

TEST_P(DesktopSessionKindTest, FollowsTheEnvironment)
{
    // Starts out empty instead of copying the system's environment, so the session the tests run
    // in has no influence.
    QProcessEnvironment environment;
    if (!GetParam().waylandDisplay.isEmpty())
        environment.insert(u"WAYLAND_DISPLAY"_s, GetParam().waylandDisplay);
    if (!GetParam().sessionType.isEmpty())
        environment.insert(u"XDG_SESSION_TYPE"_s, GetParam().sessionType);
    EXPECT_EQ(desktopSessionKind(environment), GetParam().expected);
}

// Either variable is enough to make the session Wayland, and a Wayland display outweighs a session
// type of x11. With neither set the result is x11.
INSTANTIATE_TEST_SUITE_P(Sessions, DesktopSessionKindTest,
    testing::Values(SessionCase {"nothing set", {}, {}, DesktopSessionKind::x11},
        SessionCase {"an X11 session", {}, u"x11"_s, DesktopSessionKind::x11},
        SessionCase {"a Wayland display", u"wayland-0"_s, {}, DesktopSessionKind::wayland},
        SessionCase {"a Wayland session type", {}, u"wayland"_s, DesktopSessionKind::wayland},
        SessionCase {
            "a Wayland display in an X11-typed session", u"wayland-1"_s, u"x11"_s, DesktopSessionKind::wayland}),
    test::CaseName());

TEST(PortalInterfaceVersion, AnswersForWhatTheDesktopOffers)
{
    const test::PortalDesktop withShortcuts;
    ASSERT_TRUE(withShortcuts.isReady()) << withShortcuts.problem().toStdString();
    // Comparing with 1u also fails for an empty optional, so this checks both that there is a
    // version and which one.
    EXPECT_EQ(portalInterfaceVersion(withShortcuts.connection(), u"org.freedesktop.portal.GlobalShortcuts"_s), 1u);
    EXPECT_TRUE(portalInterfaceVersion(withShortcuts.connection(), u"org.freedesktop.portal.Screenshot"_s));

    const test::PortalDesktop withoutShortcuts({.globalShortcuts = false});
    ASSERT_TRUE(withoutShortcuts.isReady()) << withoutShortcuts.problem().toStdString();
    EXPECT_FALSE(portalInterfaceVersion(withoutShortcuts.connection(), u"org.freedesktop.portal.GlobalShortcuts"_s));
    // Screenshot still answers, which shows that only the one interface is absent and not the
    // whole portal.
    EXPECT_TRUE(portalInterfaceVersion(withoutShortcuts.connection(), u"org.freedesktop.portal.Screenshot"_s));
}

TEST(PortalInterfaceVersion, NothingWithoutAPortal)
{
    // A name under which nothing was connected gives a disconnected QDBusConnection, so no bus is
    // needed here.
    const QDBusConnection disconnected(u"no such connection"_s);
    EXPECT_FALSE(portalInterfaceVersion(disconnected, u"org.freedesktop.portal.Screenshot"_s));
}

// The answer of askPortalInterfaceVersion, once it came; nothing when it never came.
std::optional<std::optional<uint>> askedVersion(const QDBusConnection& connection, const QString& interface)
{
    QObject context;
    std::optional<std::optional<uint>> answer;
    askPortalInterfaceVersion(
        connection, interface, context, [&answer](std::optional<uint> version) { answer = version; });
    // The callback must not run before the asking function returns, even where the outcome is
    // known at once, as on a disconnected connection.
    EXPECT_FALSE(answer) << "answered inside the call";
    // Handles events while it waits, so the callback can run in this thread.
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10'000))
        return std::nullopt;
    return answer;
}

TEST(AskPortalInterfaceVersion, AnswersLaterWhatTheBlockingQuestionAnswers)
{
    // The outer optional is filled and the inner one empty: an answer came, and it was that there
    // is no version. Plain braces would instead mean that no answer came.
    const std::optional<std::optional<uint>> answeredNothing {std::in_place};
    const test::PortalDesktop withoutShortcuts({.globalShortcuts = false});
    ASSERT_TRUE(withoutShortcuts.isReady()) << withoutShortcuts.problem().toStdString();
    EXPECT_EQ(
        askedVersion(withoutShortcuts.connection(), u"org.freedesktop.portal.GlobalShortcuts"_s), answeredNothing);
    // Folds the two levels into one, so that a missing answer and an answer without a version both
    // fail the check.
    EXPECT_TRUE(
        askedVersion(withoutShortcuts.connection(), u"org.freedesktop.portal.Screenshot"_s).value_or(std::nullopt));
    EXPECT_EQ(askedVersion(QDBusConnection(u"no such connection"_s), u"org.freedesktop.portal.Screenshot"_s),
        answeredNothing);
}

TEST(AskPortalInterfaceVersion, WaitsForAPortalThatIsStillStarting)
{
    const test::PortalDesktop starting({.frontendStartsWhenLet = true});
    ASSERT_TRUE(starting.isReady()) << starting.problem().toStdString();
    QObject context;
    std::optional<std::optional<uint>> answer;
    askPortalInterfaceVersion(starting.connection(), u"org.freedesktop.portal.GlobalShortcuts"_s, context,
        [&answer](std::optional<uint> version) { answer = version; });
    // Keeps handling events for half a second, so that a premature answer could arrive; a plain
    // sleep would hide it.
    QTest::qWait(500);
    EXPECT_FALSE(answer) << "answered before the portal was up";
    starting.letFrontendStart();
    // The frontend starts only after the gate opens, so the question asked earlier must still be
    // pending and get its answer now.
    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 10'000));
    EXPECT_EQ(*answer, 1u);
}

} // namespace
} // namespace tarnwick
