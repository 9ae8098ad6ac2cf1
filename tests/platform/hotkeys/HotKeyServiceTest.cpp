// Global shortcuts pressed for real with xdotool on the session's X server.
#include "platform/hotkeys/OtherXClient.h"

#include "platform/hotkeys/HotKeyService.h"
#include "platform/hotkeys/TarnwickHotKeyPurpose.h"
#include "platform/hotkeys/X11KeyGrabRegistry.h"
#include "support/CaseName.h"
#include "support/Xdotool.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using test::LockState;
using test::OtherXClient;
using test::xdotool;

constexpr int livenessLimitMs = 10'000;
constexpr quint32 ctrlShift = TarnwickHotKey::commandModifier | TarnwickHotKey::shiftModifier;
// The X keycode of the 3 key, which the hot keys below name as 0x14. OtherXClient grabs by
// keycode, the services register by the other number.
constexpr xcb_keycode_t threeKeycode = 12;

// Two services share one registry, as a conflict between them can only be noticed in a common
// place. Each counts its own presses, so a test can see which of them a shortcut reached.
class HotKeyServiceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    // Lock state belongs to the X server, not to the test, and would otherwise carry over into the
    // next one.
    void TearDown() override { test::setLockState({}); }

    // Declared before the services, so it is destroyed after them and still exists when they give
    // up their shortcuts.
    X11KeyGrabRegistry registry;
    int capturePresses = 0;
    int overlayPresses = 0;
    HotKeyService capture {eventHotKeyID(TarnwickHotKeyPurpose::capture), [this] { ++capturePresses; }, registry};
    HotKeyService overlay {eventHotKeyID(TarnwickHotKeyPurpose::overlay), [this] { ++overlayPresses; }, registry};
};

struct LockCase {
    const char* name;
    LockState state;
};

class HotKeyServiceLockTest : public HotKeyServiceTest, public testing::WithParamInterface<LockCase> { };

// An X key grab matches the exact modifier state, and Caps Lock and Num Lock count as modifiers. A
// grab for Ctrl+Shift alone would miss the press while a lock is on, so all four combinations are
// tried.
TEST_P(HotKeyServiceLockTest, PressedShortcutReachesItsServiceOnly)
{
    ASSERT_TRUE(capture.registerHotKey(TarnwickHotKey::defaultCapture()));
    ASSERT_TRUE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));
    // Set after registering, so a shortcut must work whatever the locks do later.
    ASSERT_TRUE(test::setLockState(GetParam().state));

    ASSERT_EQ(xdotool(QStringLiteral("key ctrl+shift+space")), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return overlayPresses == 1; }, livenessLimitMs));
    EXPECT_EQ(capturePresses, 0);

    ASSERT_EQ(xdotool(QStringLiteral("key ctrl+shift+2")), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return capturePresses == 1; }, livenessLimitMs));
    EXPECT_EQ(overlayPresses, 1);
}

INSTANTIATE_TEST_SUITE_P(LockStates, HotKeyServiceLockTest,
    testing::Values(LockCase {"none", {false, false}}, LockCase {"numLock", {false, true}},
        LockCase {"capsLock", {true, false}}, LockCase {"capsAndNumLock", {true, true}}),
    test::CaseName());

// Key repeat delivers further presses while the key is down, and these must not count. The second
// press at the end shows that letting go makes the shortcut ready again.
TEST_F(HotKeyServiceTest, HeldShortcutFiresOnce)
{
    ASSERT_TRUE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));
    // Held past the server's repeat delay, so the key repeats.
    ASSERT_EQ(xdotool(QStringLiteral("keydown ctrl+shift+space sleep 1 keyup space keyup ctrl+shift")), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return overlayPresses > 0; }, livenessLimitMs));
    // Leaves time for repeats that are still on their way after the first press was counted.
    QTest::qWait(100);
    EXPECT_EQ(overlayPresses, 1);

    ASSERT_EQ(xdotool(QStringLiteral("key ctrl+shift+space")), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return overlayPresses == 2; }, livenessLimitMs));
}

// The X server refuses a grab for a key and modifiers that another client already holds. The
// service must report that as false and still be able to take a free shortcut afterwards.
TEST_F(HotKeyServiceTest, ShortcutHeldByAnotherProgramIsNotRegistered)
{
    OtherXClient holder;
    ASSERT_TRUE(holder.grabKey(threeKeycode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    EXPECT_FALSE(capture.registerHotKey({0x14, ctrlShift}));
    EXPECT_TRUE(capture.registerHotKey(TarnwickHotKey::defaultCapture()));
}

TEST_F(HotKeyServiceTest, BothPurposesCannotShareOneShortcut)
{
    ASSERT_TRUE(capture.registerHotKey(TarnwickHotKey::defaultOverlay()));
    // The refusal must also leave the first registration working, which the press below confirms.
    EXPECT_FALSE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));

    ASSERT_EQ(xdotool(QStringLiteral("key ctrl+shift+space")), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return capturePresses == 1; }, livenessLimitMs));
    EXPECT_EQ(overlayPresses, 0);
}

// A service's own earlier registration must not count as a conflict with itself.
TEST_F(HotKeyServiceTest, RegisteringTheSameShortcutAgainSucceeds)
{
    ASSERT_TRUE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));
    EXPECT_TRUE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));
    ASSERT_EQ(xdotool(QStringLiteral("key ctrl+shift+space")), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return overlayPresses == 1; }, livenessLimitMs));
}

// A failed registration does not fall back to the earlier shortcut; the service is left with none.
// Keycode 11 is the 2 key of the default capture shortcut, and another client can grab it only if
// the service has let go.
TEST_F(HotKeyServiceTest, KeyWithoutCounterpartFailsAndReleasesTheEarlierShortcut)
{
    ASSERT_TRUE(capture.registerHotKey(TarnwickHotKey::defaultCapture()));
    EXPECT_FALSE(capture.registerHotKey({0x7F, ctrlShift}));
    OtherXClient other;
    EXPECT_TRUE(other.grabKey(11, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
}

TEST_F(HotKeyServiceTest, ReleasedServiceGivesItsShortcutBack)
{
    {
        HotKeyService temporary(
            7, [] {}, registry);
        // The service is destroyed at the end of this block, without a call to unregisterHotKey,
        // so its destructor has to free the grab.
        ASSERT_TRUE(temporary.registerHotKey({0x14, ctrlShift}));
    }
    OtherXClient other;
    EXPECT_TRUE(other.grabKey(threeKeycode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
}

TEST_F(HotKeyServiceTest, UnregisteredShortcutIsFreeUntilRegisteredAgain)
{
    ASSERT_TRUE(capture.registerHotKey({0x14, ctrlShift}));
    capture.unregisterHotKey();
    {
        // Confined to a block so that this client's grab is gone before the service registers the
        // same shortcut again.
        OtherXClient other;
        EXPECT_TRUE(other.grabKey(threeKeycode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    }
    EXPECT_TRUE(capture.registerHotKey({0x14, ctrlShift}));
    ASSERT_EQ(xdotool(QStringLiteral("key ctrl+shift+3")), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return capturePresses == 1; }, livenessLimitMs));
}

// The modifiers to register with the 3 key, and the combination xdotool must press to trigger
// them.
struct ModifierCase {
    const char* name;
    quint32 carbonModifiers;
    const char* xdotoolKeys;
};

class HotKeyServiceModifierTest : public HotKeyServiceTest, public testing::WithParamInterface<ModifierCase> { };

TEST_P(HotKeyServiceModifierTest, CarbonModifiersMapToLinuxOnes)
{
    ASSERT_TRUE(capture.registerHotKey({0x14, GetParam().carbonModifiers}));
    ASSERT_EQ(xdotool(QStringLiteral("key ") + QLatin1StringView(GetParam().xdotoolKeys)), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return capturePresses == 1; }, livenessLimitMs));
}

// Command becomes Ctrl, option becomes Alt and control becomes Super. The last case, control with
// command, therefore fires on Super+Ctrl+3 and shows that control is not taken for Ctrl.
INSTANTIATE_TEST_SUITE_P(Modifiers, HotKeyServiceModifierTest,
    testing::Values(ModifierCase {"commandIsCtrl", TarnwickHotKey::commandModifier, "ctrl+3"},
        ModifierCase {"optionIsAlt", TarnwickHotKey::optionModifier | TarnwickHotKey::shiftModifier, "alt+shift+3"},
        ModifierCase {
            "controlIsSuper", TarnwickHotKey::controlModifier | TarnwickHotKey::commandModifier, "super+ctrl+3"}),
    test::CaseName());

} // namespace
} // namespace tarnwick
