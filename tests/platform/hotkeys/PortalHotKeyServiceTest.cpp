// Global shortcuts through the real xdg-desktop-portal frontend and the test backend.
#include "platform/hotkeys/PortalHotKeyService.h"

#include "PortalDesktop.h"
#include "platform/hotkeys/PortalGlobalShortcuts.h"

#include <QDBusMessage>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

// In portal triggers the command modifier is written CTRL and the option modifier ALT, so this key
// is expected back as CTRL+ALT+p.
const TarnwickHotKey ctrlAltP {35, TarnwickHotKey::commandModifier | TarnwickHotKey::optionModifier};
const TarnwickHotKey ctrlAltO {31, TarnwickHotKey::commandModifier | TarnwickHotKey::optionModifier};

// Two services share one portal, as the shortcuts of one program do. Members are destroyed in
// reverse order, so the services go before the portal they refer to, and the portal before the
// desktop whose connection it was given. The counters come before the handlers that increment
// them.
class PortalHotKeyServiceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(desktop.isReady()) << desktop.problem().toStdString(); }

    // A reply without arguments gives an empty list, so a caller that waits simply asks again.
    QStringList binds() const { return desktop.control(u"Binds"_s).arguments().value(0).toStringList(); }

    // Waits until the backend has recorded `count` bound shortcuts; their "id=trigger" entries.
    QStringList waitForBinds(qsizetype count) const
    {
        // The record only grows in these tests, so they expect totals of 2, 4 and 6 and look at
        // the newest entries with mid(). The wait accepts more than `count`, which lets callers
        // detect surplus binds by the exact size. A timeout fails the test but does not stop it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return binds().size() >= count; }, 10'000));
        return binds();
    }

    test::PortalDesktop desktop;
    PortalGlobalShortcuts portal {desktop.connection()};
    int capturePresses = 0;
    int overlayPresses = 0;
    PortalHotKeyService capture {TarnwickHotKeyPurpose::capture, [this] { ++capturePresses; }, portal};
    PortalHotKeyService overlay {TarnwickHotKeyPurpose::overlay, [this] { ++overlayPresses; }, portal};
};

TEST_F(PortalHotKeyServiceTest, BindsBothShortcutsInOneRequestWithTheStoredTriggers)
{
    ASSERT_TRUE(capture.registerHotKey(TarnwickHotKey::defaultCapture()));
    ASSERT_TRUE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));
    QStringList bound = waitForBinds(2);
    // The order of the two entries within a request is not part of the expectation.
    bound.sort();
    EXPECT_EQ(bound, (QStringList {u"capture=CTRL+SHIFT+2"_s, u"quick-chat=CTRL+SHIFT+space"_s}));
    // Requests reach the desktop in order: a second bind of the launch would come before this one.
    ASSERT_TRUE(capture.registerHotKey(ctrlAltP));
    // Only capture changed, yet the new request names both shortcuts again: 2 entries from the
    // launch and 2 from now make 4.
    EXPECT_EQ(waitForBinds(4).size(), 4) << "one request binds both";
    EXPECT_EQ(capture.notice(), std::nullopt);
    EXPECT_EQ(overlay.notice(), std::nullopt);
}

TEST_F(PortalHotKeyServiceTest, ActivationRunsTheShortcutsHandlerOnALaterTurn)
{
    ASSERT_TRUE(capture.registerHotKey(TarnwickHotKey::defaultCapture()));
    ASSERT_TRUE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));
    waitForBinds(2);

    desktop.control(u"Activate"_s, {u"quick-chat"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlayPresses == 1; }, 10'000));
    EXPECT_EQ(capturePresses, 0);

    // The paused shortcut is activated before the active one. Once the capture press has arrived,
    // an overlay press would have arrived too, so the unchanged count is meaningful without
    // waiting for a timeout.
    overlay.unregisterHotKey();
    desktop.control(u"Activate"_s, {u"quick-chat"_s});
    desktop.control(u"Activate"_s, {u"capture"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return capturePresses == 1; }, 10'000));
    EXPECT_EQ(overlayPresses, 1) << "a paused shortcut does nothing";
}

TEST_F(PortalHotKeyServiceTest, ANewShortcutBindsAgainAndAnUnchangedOneDoesNot)
{
    ASSERT_TRUE(capture.registerHotKey(TarnwickHotKey::defaultCapture()));
    ASSERT_TRUE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));
    waitForBinds(2);

    ASSERT_TRUE(capture.registerHotKey(ctrlAltP));
    ASSERT_TRUE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));
    // mid(2) skips the two launch entries, so the new trigger must come from the second request.
    const QStringList bound = waitForBinds(4);
    EXPECT_TRUE(bound.mid(2).contains(u"capture=CTRL+ALT+p"_s)) << bound.join(u' ').toStdString();

    ASSERT_TRUE(capture.registerHotKey(ctrlAltP));
    QTest::qWait(0); // binds are gathered until the next loop turn
    ASSERT_TRUE(overlay.registerHotKey(ctrlAltO));
    const QStringList rebound = waitForBinds(6);
    EXPECT_EQ(rebound.size(), 6) << "the unchanged shortcut bound nothing before the changed one";
    // Had the unchanged shortcut caused a bind, entries 4 and 5 would hold the old overlay
    // trigger. This check would then fail even if the wait had ended before the later bind
    // arrived.
    EXPECT_TRUE(rebound.mid(4).contains(u"quick-chat=CTRL+ALT+o"_s)) << rebound.join(u' ').toStdString();
}

TEST_F(PortalHotKeyServiceTest, TheDesktopsOwnChoiceBecomesTheNotice)
{
    int noticeChanges = 0;
    capture.setOnNoticeChanged([&] { ++noticeChanges; });
    ASSERT_TRUE(capture.registerHotKey(TarnwickHotKey::defaultCapture()));
    ASSERT_TRUE(overlay.registerHotKey(TarnwickHotKey::defaultOverlay()));
    waitForBinds(2);

    desktop.control(u"SetTrigger"_s, {u"capture"_s, u"Ctrl+Alt+P"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return noticeChanges == 1; }, 10'000));
    EXPECT_EQ(capture.notice(),
        (HotKeyNotice {u"Your desktop uses Ctrl+Alt+P for this shortcut."_s, HotKeyNotice::Kind::guidance}));
    EXPECT_EQ(overlay.notice(), std::nullopt);

    // Without a trigger the shortcut cannot be pressed at all, so the notice changes from guidance
    // to failure.
    desktop.control(u"SetTrigger"_s, {u"capture"_s, QString()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return noticeChanges == 2; }, 10'000));
    EXPECT_EQ(capture.notice(), (HotKeyNotice {PortalHotKeyService::refusedNotice, HotKeyNotice::Kind::failure}));

    // Triggers are compared by meaning, not by text: this is the stored CTRL+SHIFT+2 in another
    // order, so the notice goes away.
    desktop.control(u"SetTrigger"_s, {u"capture"_s, u"Shift+Ctrl+2"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return noticeChanges == 3; }, 10'000));
    EXPECT_EQ(capture.notice(), std::nullopt);
}

TEST_F(PortalHotKeyServiceTest, AKeyThePortalCannotNameIsNotRegistered)
{
    // The refusal comes from the call itself, before any answer from the desktop, because this key
    // has no portal trigger.
    EXPECT_FALSE(capture.registerHotKey({50, TarnwickHotKey::commandModifier}));
}

} // namespace
} // namespace tarnwick
