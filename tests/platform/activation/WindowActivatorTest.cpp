#include "platform/activation/WindowActivator.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Off X11 (here the offscreen platform) only Qt's own activation runs.
TEST(WindowActivatorOffX11, ShowsRestoresAndActivates)
{
    WindowActivator activator;
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    QWidget window;
    window.showMinimized();
    activator.bringToFront(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(activator.userActionTime(), std::nullopt);
}

} // namespace
} // namespace tarnwick
