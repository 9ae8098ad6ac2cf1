// The grab registry on the session's X server: grabs, refusals, roll-back and press delivery.
#include "platform/hotkeys/OtherXClient.h"

#include "platform/hotkeys/X11KeyGrabRegistry.h"
#include "platform/hotkeys/X11ModifierMasks.h"
#include "support/CaseName.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using Result = X11KeyGrabRegistry::GrabResult;
using test::OtherXClient;

// These are X keycodes, a different numbering from the key codes that TarnwickHotKey stores.
constexpr xcb_keycode_t spaceKeycode = 65;
constexpr xcb_keycode_t twoKeycode = 11;
constexpr quint16 ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
constexpr X11KeyCombination ctrlShiftSpace {spaceKeycode, ctrlShift};
constexpr X11KeyCombination ctrlShiftTwo {twoKeycode, ctrlShift};

// The interface pointer is used unchecked, so this may be called only on the xcb platform; SetUp
// checks that first.
xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

quint16 numLockMask()
{
    return readModifierMasks(connection()).numLock;
}

// The server matches a grab's modifiers exactly, lock keys included, so one shortcut needs four
// grabs. Control and Shift are 4 | 1 = 5 and Caps Lock is 2; with Num Lock on 16 the variants are
// 5, 7, 21 and 23. The casts are needed because | yields an int, which braces do not narrow.
QList<quint16> lockVariants(quint16 modifiers)
{
    return {modifiers, static_cast<quint16>(modifiers | XCB_MOD_MASK_LOCK),
        static_cast<quint16>(modifiers | numLockMask()),
        static_cast<quint16>(modifiers | XCB_MOD_MASK_LOCK | numLockMask())};
}

// One key event as the server sends it for a grab on the root window.
template <typename Event> Event keyEvent(uint8_t type, xcb_keycode_t keycode, quint16 state, xcb_timestamp_t time)
{
    Event event {};
    event.response_type = type;
    event.detail = keycode;
    event.time = time;
    event.root = rootWindow();
    event.event = rootWindow();
    event.state = state;
    return event;
}

// Hands the event straight to the filter, without the server, so the tests choose the state and
// timestamp freely. The result is the filter's own: false lets Qt go on processing the event.
bool press(X11KeyGrabRegistry& registry, xcb_keycode_t keycode, quint16 state, xcb_timestamp_t time)
{
    auto event = keyEvent<xcb_key_press_event_t>(XCB_KEY_PRESS, keycode, state, time);
    return registry.nativeEventFilter("xcb_generic_event_t", &event, nullptr);
}

void release(X11KeyGrabRegistry& registry, xcb_keycode_t keycode, quint16 state, xcb_timestamp_t time)
{
    auto event = keyEvent<xcb_key_release_event_t>(XCB_KEY_RELEASE, keycode, state, time);
    registry.nativeEventFilter("xcb_generic_event_t", &event, nullptr);
}

class X11KeyGrabRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // With a mask of 0 the four lock variants would shrink to two, and the Num Lock checks
        // would only repeat the plain ones.
        ASSERT_NE(numLockMask(), 0) << "the test server's keyboard has a Num Lock modifier";
    }

    // The handler keeps a reference, so the counter must live for as long as a press can still be
    // delivered.
    std::function<void()> counting(int& presses)
    {
        return [&presses] { ++presses; };
    }

    X11KeyGrabRegistry registry;
};

// The grabs are checked from outside: the server refuses a combination that a different client
// holds. After the release the same requests must succeed at once, so release() has to have taken
// effect on the server before the other connection asks.
TEST_F(X11KeyGrabRegistryTest, GrabsTheCombinationForEveryLockState)
{
    int presses = 0;
    ASSERT_EQ(registry.grab(1, ctrlShiftSpace, counting(presses)), Result::grabbed);

    OtherXClient other;
    for (const quint16 variant : lockVariants(ctrlShift))
        EXPECT_FALSE(other.grabKey(spaceKeycode, variant)) << "variant " << variant << " is held by the registry";

    registry.release(1);
    for (const quint16 variant : lockVariants(ctrlShift))
        EXPECT_TRUE(other.grabKey(spaceKeycode, variant)) << "variant " << variant << " was given back";
}

TEST_F(X11KeyGrabRegistryTest, CombinationHeldByAnotherClientIsRefusedAndRolledBack)
{
    OtherXClient holder;
    // Only one of the four variants is taken, so the registry's grab is refused in part and has
    // something to roll back.
    ASSERT_TRUE(holder.grabKey(spaceKeycode, ctrlShift | numLockMask()));

    int presses = 0;
    EXPECT_EQ(registry.grab(1, ctrlShiftSpace, counting(presses)), Result::heldByAnotherClient);

    // The variants that the registry did get are given back.
    OtherXClient third;
    EXPECT_TRUE(third.grabKey(spaceKeycode, ctrlShift));
    EXPECT_TRUE(third.grabKey(spaceKeycode, ctrlShift | XCB_MOD_MASK_LOCK));
}

// A failed change does not fall back to the old shortcut: owner 1 ends up with neither
// combination, and another client can take the earlier one.
TEST_F(X11KeyGrabRegistryTest, FailedGrabLeavesTheOwnerWithoutItsEarlierCombination)
{
    int presses = 0;
    ASSERT_EQ(registry.grab(1, ctrlShiftTwo, counting(presses)), Result::grabbed);
    OtherXClient holder;
    ASSERT_TRUE(holder.grabKey(spaceKeycode, ctrlShift));

    EXPECT_EQ(registry.grab(1, ctrlShiftSpace, counting(presses)), Result::heldByAnotherClient);
    EXPECT_TRUE(holder.grabKey(twoKeycode, ctrlShift)) << "the earlier combination was released";
}

// The server refuses a grab only when another client holds it. Two owners inside one process
// therefore have to be told apart by the registry itself, which keeps the first.
TEST_F(X11KeyGrabRegistryTest, OneCombinationServesOnlyOneOwner)
{
    int first = 0;
    int second = 0;
    ASSERT_EQ(registry.grab(1, ctrlShiftSpace, counting(first)), Result::grabbed);
    EXPECT_EQ(registry.grab(2, ctrlShiftSpace, counting(second)), Result::heldByAnotherOwner);

    press(registry, spaceKeycode, ctrlShift, 1000);
    QTest::qWait(0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(X11KeyGrabRegistryTest, UnchangedCombinationIsKeptAndANewOneReplacesIt)
{
    int presses = 0;
    ASSERT_EQ(registry.grab(1, ctrlShiftSpace, counting(presses)), Result::grabbed);
    // The same owner asking again for what it holds gets `kept`, not a conflict with itself.
    EXPECT_EQ(registry.grab(1, ctrlShiftSpace, counting(presses)), Result::kept);

    EXPECT_EQ(registry.grab(1, ctrlShiftTwo, counting(presses)), Result::grabbed);
    OtherXClient other;
    EXPECT_TRUE(other.grabKey(spaceKeycode, ctrlShift)) << "the replaced combination was released";
    EXPECT_FALSE(other.grabKey(twoKeycode, ctrlShift));
}

TEST_F(X11KeyGrabRegistryTest, PressReachesItsOwnerOnALaterLoopTurnAndQtSeesTheEvent)
{
    int capture = 0;
    int overlay = 0;
    ASSERT_EQ(registry.grab(1, ctrlShiftTwo, counting(capture)), Result::grabbed);
    ASSERT_EQ(registry.grab(2, ctrlShiftSpace, counting(overlay)), Result::grabbed);

    // Both locks are on in this state, and the press must still find owner 2. The filter only
    // queues the handler, which runs when qWait(0) lets the event loop turn.
    EXPECT_FALSE(press(registry, spaceKeycode, ctrlShift | numLockMask() | XCB_MOD_MASK_LOCK, 1000));
    EXPECT_EQ(overlay, 0) << "not inside the event filter";
    QTest::qWait(0);
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(capture, 0);
}

struct PressCase {
    const char* name;
    quint16 state;
    int expectedPresses;
};

// Takes the registry and the SetUp checks from the fixture and adds the parameter, so each state
// runs against a fresh registry.
class PressMatchingTest : public X11KeyGrabRegistryTest, public testing::WithParamInterface<PressCase> { };

TEST_P(PressMatchingTest, OnlyTheGrabbedModifiersMatch)
{
    int presses = 0;
    ASSERT_EQ(registry.grab(2, ctrlShiftSpace, counting(presses)), Result::grabbed);
    press(registry, spaceKeycode, GetParam().state, 1000);
    QTest::qWait(0);
    EXPECT_EQ(presses, GetParam().expectedPresses);
}

// Lock and mouse button bits are left out of the comparison, while the other modifiers must be
// equal. Ctrl+Shift is 5: with Caps Lock the state is 7 and with button 1 it is 261, and both
// still match. Adding Mod1 gives 13, and Control alone is 4, so neither of those does.
INSTANTIATE_TEST_SUITE_P(States, PressMatchingTest,
    testing::Values(PressCase {"exact", ctrlShift, 1}, PressCase {"capsLock", ctrlShift | XCB_MOD_MASK_LOCK, 1},
        PressCase {"mouseButtonHeld", ctrlShift | XCB_KEY_BUT_MASK_BUTTON_1, 1},
        PressCase {"extraAlt", ctrlShift | XCB_MOD_MASK_1, 0}, PressCase {"ctrlOnly", XCB_MOD_MASK_CONTROL, 0}),
    test::CaseName());

// A held key can repeat in two forms, and both must count as the one press that began at 1000. The
// second press has no release before it; the third follows a release with the same timestamp,
// 1540, which marks the pair as a repeat.
TEST_F(X11KeyGrabRegistryTest, AutoRepeatIsIgnoredUntilTheKeyIsReleased)
{
    int presses = 0;
    ASSERT_EQ(registry.grab(2, ctrlShiftSpace, counting(presses)), Result::grabbed);

    press(registry, spaceKeycode, ctrlShift, 1000);
    press(registry, spaceKeycode, ctrlShift, 1500); // a repeat without releases
    // A repeat as a release and a press at the same time.
    release(registry, spaceKeycode, ctrlShift, 1540);
    press(registry, spaceKeycode, ctrlShift, 1540);
    QTest::qWait(0);
    EXPECT_EQ(presses, 1);

    // The modifiers may go up first; the key's own release ends the press.
    release(registry, spaceKeycode, 0, 2000);
    // The release at 2000 and this press at 2300 have different times, so this is a new press and
    // the count becomes 2.
    press(registry, spaceKeycode, ctrlShift, 2300);
    QTest::qWait(0);
    EXPECT_EQ(presses, 2);
}

// Because delivery is deferred, a release can fall between the press and its handler. The queued
// press must then be dropped, or an owner would be called after giving up its shortcut.
TEST_F(X11KeyGrabRegistryTest, PressOfAReleasedCombinationReachesNobody)
{
    int presses = 0;
    ASSERT_EQ(registry.grab(2, ctrlShiftSpace, counting(presses)), Result::grabbed);
    press(registry, spaceKeycode, ctrlShift, 1000);
    registry.release(2);
    QTest::qWait(0);
    EXPECT_EQ(presses, 0);
}

} // namespace
} // namespace tarnwick
