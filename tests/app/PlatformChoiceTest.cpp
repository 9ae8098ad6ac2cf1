/*
 * Feeds choosePlatform a table of session environments and checks the platform, notice and failure
 * it returns. A lambda answers in place of a real display probe, so no X server is needed. The
 * rows separate three outcomes: X11 answers, the program runs on with a notice, or it cannot
 * start.
 */
#include "app/PlatformChoice.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

struct PlatformCase {
    const char* name;
    SessionEnvironment environment;
    // The probe's answer whatever display name it is asked about.
    bool displayAnswers;
    // Set only in the rows where the display answers; elsewhere choosePlatform must name no
    // platform.
    std::optional<QByteArray> platform;
    std::optional<QString> notice;
    // Expected only where neither a Wayland display nor a Qt platform chosen by the user is left
    // to run on; those rows expect no notice.
    std::optional<QString> failure;
};

class PlatformChoiceTest : public testing::TestWithParam<PlatformCase> { };

TEST_P(PlatformChoiceTest, X11WhereverADisplayAnswers)
{
    const bool answers = GetParam().displayAnswers;
    const PlatformChoice choice
        = choosePlatform(GetParam().environment, [answers](const QByteArray&) { return answers; });
    EXPECT_EQ(choice.platformName, GetParam().platform);
    EXPECT_EQ(choice.notice, GetParam().notice);
    EXPECT_EQ(choice.failure, GetParam().failure);
}

// For the rows with an empty display name; a display that was named but did not answer is quoted
// in the message instead.
const QString noDisplay = QStringLiteral("Tarnwick: no X11 display is available, so global shortcuts and screen "
                                         "capture are off. They need an X11 session (or XWayland).");

// The two ":9" rows differ in the Wayland display and session type: with "wayland-0" the dead X11
// display is a notice, without it a failure.
INSTANTIATE_TEST_SUITE_P(Sessions, PlatformChoiceTest,
    testing::Values(PlatformCase {"x11", {":0", "", "x11", ""}, true, "xcb", std::nullopt, std::nullopt},
        PlatformCase {
            "waylandWithXWayland", {":1", "wayland-0", "wayland", ""}, true, "xcb", std::nullopt, std::nullopt},
        PlatformCase {"waylandOnly", {"", "wayland-0", "wayland", ""}, false, std::nullopt, noDisplay, std::nullopt},
        PlatformCase {"nothing", {"", "", "", ""}, false, std::nullopt, std::nullopt,
            QStringLiteral("Tarnwick needs a graphical desktop session; no X11 or Wayland display was found.")},
        PlatformCase {"nothingButAQtPlatformTheUserChose", {"", "", "", "offscreen"}, false, std::nullopt, noDisplay,
            std::nullopt},
        PlatformCase {"displayThatDoesNotAnswer", {":9", "wayland-0", "wayland", ""}, false, std::nullopt,
            QStringLiteral("Tarnwick: the X11 display \":9\" cannot be opened, so global shortcuts and screen "
                           "capture are off. They need an X11 session (or XWayland)."),
            std::nullopt},
        PlatformCase {"onlyADisplayThatDoesNotAnswer", {":9", "", "x11", ""}, false, std::nullopt, std::nullopt,
            QStringLiteral("Tarnwick needs a graphical desktop session; the X11 display \":9\" cannot be opened.")}),
    test::CaseName());

} // namespace
} // namespace tarnwick
