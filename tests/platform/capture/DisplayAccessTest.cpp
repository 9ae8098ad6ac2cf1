#include "platform/capture/DisplayAccess.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

struct DisplayCase {
    const char* name;
    SessionEnvironment environment;
    bool connects;
    // Empty when the capture may proceed.
    QString problemContains;
};

TEST(DisplayProblem, TellsWhyNoX11DisplayCanBeUsed)
{
    const DisplayCase cases[] = {
        {"x11 session", {":0", "", "x11"}, true, {}},
        {"wayland session with XWayland", {":1", "wayland-0", "wayland"}, true, {}},
        {"wayland session without X11", {"", "wayland-0", "wayland"}, true, u"Wayland"_s},
        {"wayland by session type only", {"", "", "wayland"}, true, u"Wayland"_s},
        {"no display at all", {"", "", "tty"}, true, u"no display is available"_s},
        {"display that does not answer", {":42", "", "x11"}, false, u"\":42\" cannot be opened"_s},
    };
    for (const DisplayCase& entry : cases) {
        QByteArray asked;
        const auto connect = [&asked, &entry](const QByteArray& display) {
            asked = display;
            return entry.connects;
        };
        const std::optional<QString> problem = displayProblem(entry.environment, connect);
        if (entry.problemContains.isEmpty()) {
            EXPECT_EQ(problem, std::nullopt) << entry.name;
            EXPECT_EQ(asked, entry.environment.display) << entry.name;
            continue;
        }
        ASSERT_TRUE(problem.has_value()) << entry.name;
        EXPECT_TRUE(problem->contains(entry.problemContains)) << entry.name << ": " << problem->toStdString();
        EXPECT_FALSE(problem->contains(u'\n')) << entry.name;
    }
}

TEST(DisplayProblem, RealConnectionToAMissingDisplayFails)
{
    EXPECT_FALSE(canConnectToX11(":65000"));
}

} // namespace
} // namespace tarnwick
