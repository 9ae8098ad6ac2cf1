/*
 * Checks when displayProblem lets a capture go ahead and what its message says otherwise. A lambda
 * stands in for the connection attempt, so these cases need no X server; only the last test calls
 * canConnectToX11 itself.
 */
#include "platform/capture/DisplayAccess.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

struct DisplayCase {
    const char* name;
    SessionEnvironment environment;
    bool connects;
    // Empty when the capture may proceed.
    QString problemContains;
};

class DisplayProblem : public ::testing::TestWithParam<DisplayCase> { };

TEST_P(DisplayProblem, TellsWhyNoX11DisplayCanBeUsed)
{
    const DisplayCase& entry = GetParam();
    QByteArray asked;
    // Records the display it was asked for, so the successful cases also show that the session's
    // own display was tried.
    const auto connect = [&asked, &entry](const QByteArray& display) {
        asked = display;
        return entry.connects;
    };
    const std::optional<QString> problem = displayProblem(entry.environment, connect);
    if (entry.problemContains.isEmpty()) {
        EXPECT_EQ(problem, std::nullopt);
        EXPECT_EQ(asked, entry.environment.display);
        return;
    }
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains(entry.problemContains)) << problem->toStdString();
    EXPECT_FALSE(problem->contains(u'\n'));
}

// The cases without an X11 display have a connection that would succeed, so their message can only
// come from the environment. With XWayland a display is set, and a Wayland session is then no
// obstacle.
INSTANTIATE_TEST_SUITE_P(Sessions, DisplayProblem,
    ::testing::ValuesIn(std::vector<DisplayCase> {
        {"x11 session", {":0", "", "x11", ""}, true, {}},
        {"wayland session with XWayland", {":1", "wayland-0", "wayland", ""}, true, {}},
        {"wayland session without X11", {"", "wayland-0", "wayland", ""}, true, u"Wayland"_s},
        {"wayland by session type only", {"", "", "wayland", ""}, true, u"Wayland"_s},
        {"no display at all", {"", "", "tty", ""}, true, u"no display is available"_s},
        {"display that does not answer", {":42", "", "x11", ""}, false, u"\":42\" cannot be opened"_s},
    }),
    test::CaseName());

TEST(DisplayConnection, ToAMissingDisplayFails)
{
    EXPECT_FALSE(canConnectToX11(":65000"));
}

} // namespace
} // namespace tarnwick
