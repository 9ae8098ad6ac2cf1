// Without an X display (another Qt platform) no shortcut can be registered.
#include "platform/hotkeys/HotKeyService.h"
#include "platform/hotkeys/X11KeyGrabRegistry.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(HotKeysWithoutDisplay, RegistrationFails)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    X11KeyGrabRegistry registry;
    EXPECT_FALSE(registry.hasDisplay());
    EXPECT_EQ(registry.grab(1, {65, 5}, [] {}), X11KeyGrabRegistry::GrabResult::noDisplay);

    HotKeyService service(
        1, [] {}, registry);
    EXPECT_FALSE(service.registerHotKey(TarnwickHotKey::defaultCapture()));
}

} // namespace
} // namespace tarnwick
