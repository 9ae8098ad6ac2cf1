/*
 * Drives the welcome guide through its fixture and checks what the panel then shows: its page, its
 * keycaps and which of them are lit, its permission row, its size and its position. Tests set the
 * simulated world first (saved shortcuts, permission, held modifiers, released keys), open the
 * guide, act on it, and look widgets up by object name. Keys reach the guide in two ways: as key
 * events sent to the window, or as a fired shortcut whose keys the window never saw, after which
 * the guide polls the keyboard. Changes that come from a poll or an animation are awaited, while
 * those expected at once are checked directly.
 */
#include "WelcomeGuideFixture.h"
#include "app/welcome/WelcomeGuideLayout.h"
#include "app/welcome/WelcomeGuideViews.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// Upper bound in milliseconds for awaited changes. QTest::qWaitFor returns as soon as its
// condition holds, so the full ten seconds pass only when a test is about to fail.
constexpr int liveness = 10000;

// Base of the tests that can use the default controller. The permission tests further down skip
// it, since they choose a platform for the controller themselves.
class WelcomeGuide : public test::WelcomeGuideFixture, public testing::Test {
protected:
    WelcomeGuide() { makeController(); }
};

TEST_F(WelcomeGuide, ShowsBothShortcutsInLinuxLabels)
{
    openGuide();
    EXPECT_EQ(currentPage(), u"shortcutsPage"_s);
    EXPECT_EQ(keycapTitles("captureShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s, u"2"_s}));
    EXPECT_EQ(keycapTitles("overlayShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s, u"Space"_s}));
    EXPECT_EQ(find<QWidget>("captureShortcutRow")->accessibleName(), u"Capture & Ask Control Shift 2"_s);
    EXPECT_EQ(find<QWidget>("overlayShortcutRow")->accessibleName(), u"Quick Chat Control Shift Space"_s);
    EXPECT_TRUE(litKeycaps("captureShortcutRow").isEmpty());
    const auto keycaps = find<QWidget>("captureShortcutRow")->findChildren<WelcomeKeycapView*>();
    ASSERT_EQ(keycaps.size(), 3);
    // A keycap with a word is wider than one with a single character, 58 against 34 pixels here,
    // while both keep the height of 34.
    EXPECT_EQ(keycaps[0]->size(), QSize(58, 34));
    EXPECT_EQ(keycaps[2]->size(), QSize(34, 34));
    EXPECT_EQ(keycaps[2]->accessibleName(), u"2 key"_s);
    EXPECT_EQ(guide->window()->windowTitle(), u"Welcome Guide"_s);
}

// The pair of shortcuts saved before the guide opens; their labels decide how wide the cards must
// become.
struct FitCase {
    const char* name;
    TarnwickHotKey capture;
    TarnwickHotKey overlay;
};

// Uses WithParamInterface and not TestWithParam, because WelcomeGuide already derives from
// testing::Test and a second Test base would be ambiguous.
class WelcomeGuideFit : public WelcomeGuide, public testing::WithParamInterface<FitCase> { };

// Every row fits its card, every card the panel, and no label is squeezed below its text.
void expectEverythingFits(QWidget& page, QWidget& window)
{
    for (QWidget* card : page.findChildren<WelcomeCardView*>()) {
        SCOPED_TRACE(card->objectName().toStdString());
        // The layout's minimum is what its contents need. A larger minimum than the card's width
        // would mean that the row is squeezed or cut off.
        EXPECT_LE(card->layout()->minimumSize().width(), card->width());
        const QRect cardInWindow(card->mapTo(&window, QPoint(0, 0)), card->size());
        EXPECT_GE(cardInWindow.left(), WelcomeGuideLayout::horizontalInset);
        // QRect::right() is left + width - 1, the last column inside the card, not the one after
        // it.
        EXPECT_LE(cardInWindow.right(), window.width() - WelcomeGuideLayout::horizontalInset);
        for (QWidget* child : card->findChildren<QWidget*>()) {
            // findChildren() also returns nested widgets, whose own positions are relative to
            // their direct parents, so they are mapped to the card first.
            const QRect inCard(child->mapTo(card, QPoint(0, 0)), child->size());
            EXPECT_TRUE(card->rect().contains(inCard)) << child->metaObject()->className();
        }
        for (QLabel* label : card->findChildren<QLabel*>()) {
            // A wrapping label may be narrower than its size hint, because it takes more lines
            // instead of losing text.
            if (!label->wordWrap()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
        }
    }
}

// Checks both pages with the same shortcuts. The permission is withheld so that the second page is
// measured with its grant button and its longer status text.
TEST_P(WelcomeGuideFit, CardsGrowSoNothingOverflows)
{
    saveSettings([&](TarnwickSettings& settings) {
        settings.captureHotKey = GetParam().capture;
        settings.overlayHotKey = GetParam().overlay;
    });
    permission->granted = false;
    openGuide();
    QWidget& window = *guide->window();
    // The height is the same for all the shortcuts tried here; only the width may grow, from 400
    // pixels up.
    EXPECT_EQ(window.height(), 388);
    EXPECT_GE(window.width(), 400);
    // Taken before the page turns, so that a panel resizing itself for the second page is noticed.
    const int firstWidth = window.width();
    expectEverythingFits(*currentPageWidget(), window);
    turnToPermissionsPage();
    EXPECT_EQ(window.width(), firstWidth) << "both pages share one width";
    expectEverythingFits(*currentPageWidget(), window);
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, WelcomeGuideFit,
    testing::Values(FitCase {"Defaults", TarnwickHotKey::defaultCapture(), TarnwickHotKey::defaultOverlay()},
        FitCase {"EveryModifier", {49, 0x1B00}, {19, 0x1B00}},
        FitCase {"UnnamedKeyAndFunctionKey", {43, 0x900}, {111, 0x1000}}),
    test::CaseName());

// Follows key events sent to the window itself. press() and release() are expected to return true
// here, since the keys belong to a shortcut and the guide takes them.
TEST_F(WelcomeGuide, HeldKeysLightTheirKeycapsAndReleasesDarkenThem)
{
    openGuide();
    EXPECT_TRUE(press(Qt::Key_Control, test::xkey::leftControl));
    EXPECT_EQ(litKeycaps("captureShortcutRow"), QStringList {u"Ctrl"_s});
    EXPECT_EQ(litKeycaps("overlayShortcutRow"), QStringList {u"Ctrl"_s});
    EXPECT_TRUE(press(Qt::Key_Shift, test::xkey::leftShift));
    EXPECT_TRUE(press(Qt::Key_2, test::xkey::digit2));
    EXPECT_EQ(litKeycaps("captureShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s, u"2"_s}));
    // The 2 is not part of the overlay shortcut, Control Shift Space, so only the shared modifiers
    // are lit there.
    EXPECT_EQ(litKeycaps("overlayShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s}));
    // Auto-repeat sends a release just before every repeated press: the key stays lit.
    EXPECT_TRUE(release(Qt::Key_2, test::xkey::digit2, true));
    EXPECT_EQ(litKeycaps("captureShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s, u"2"_s}));
    EXPECT_TRUE(press(Qt::Key_2, test::xkey::digit2, true));
    // Letting go of Shift darkens it and the 2 of the shortcut that needs it, though 2 is held.
    EXPECT_TRUE(release(Qt::Key_Shift, test::xkey::leftShift));
    EXPECT_EQ(litKeycaps("captureShortcutRow"), QStringList {u"Ctrl"_s});
    EXPECT_TRUE(release(Qt::Key_2, test::xkey::digit2));
    EXPECT_TRUE(release(Qt::Key_Control, test::xkey::leftControl));
    EXPECT_TRUE(litKeycaps("captureShortcutRow").isEmpty());
    EXPECT_TRUE(litKeycaps("overlayShortcutRow").isEmpty());
    // Lighting and darkening must leave the row with its three keycaps; none is added or lost on
    // the way.
    EXPECT_EQ(find<QWidget>("captureShortcutRow")->findChildren<WelcomeKeycapView*>().size(), 3);
}

// A key that belongs to neither shortcut must not be swallowed, or Return could no longer press
// the page's button.
TEST_F(WelcomeGuide, KeysOfNeitherShortcutPassOnButStillShowTheModifiers)
{
    openGuide();
    press(Qt::Key_Control, test::xkey::leftControl);
    // False means that the guide did not take the key. Control is still held, so its keycap stays
    // lit.
    EXPECT_FALSE(press(Qt::Key_A, test::xkey::a));
    EXPECT_EQ(litKeycaps("captureShortcutRow"), QStringList {u"Ctrl"_s});
    EXPECT_FALSE(release(Qt::Key_A, test::xkey::a));
    release(Qt::Key_Control, test::xkey::leftControl);
    EXPECT_FALSE(press(Qt::Key_CapsLock, test::xkey::capsLock));
    EXPECT_TRUE(litKeycaps("captureShortcutRow").isEmpty());
    // Return reaches the panel and presses the page's button.
    press(Qt::Key_Return, test::xkey::returnKey);
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentPage() == u"permissionsPage"_s; }, liveness));
}

// Walks through a shortcut that fires while its keys are held: all three keycaps light, then they
// go dark step by step as heldModifiers shrinks. No key event is sent, so the changes can only
// come from polling.
TEST_F(WelcomeGuide, AFiredShortcutLightsItsRowUntilItsModifiersAreReleased)
{
    openGuide();
    // The shortcut's keys went to the X grab: the window saw none of them.
    heldModifiers = Qt::ControlModifier | Qt::ShiftModifier;
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
    EXPECT_EQ(litKeycaps("captureShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s, u"2"_s}));
    EXPECT_EQ(litKeycaps("overlayShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s}));
    // Several polls pass with the modifiers unchanged. A guide that darkened its keycaps after a
    // fixed time, or at the first poll, would fail the next check.
    QTest::qWait(3 * WelcomeGuideWindowController::modifierPollInterval);
    EXPECT_EQ(litKeycaps("captureShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s, u"2"_s})) << "still held";
    // The releases also go to the grab; the modifiers read from the keyboard tell of them.
    heldModifiers = Qt::ControlModifier;
    ASSERT_TRUE(QTest::qWaitFor([&] { return litKeycaps("captureShortcutRow") == QStringList {u"Ctrl"_s}; }, liveness));
    heldModifiers = {};
    ASSERT_TRUE(QTest::qWaitFor([&] { return litKeycaps("captureShortcutRow").isEmpty(); }, liveness));
    EXPECT_TRUE(litKeycaps("overlayShortcutRow").isEmpty());

    // A second firing after everything went dark, now for the other shortcut, shows that the
    // polling starts afresh and that the lit row follows the purpose.
    heldModifiers = Qt::ControlModifier | Qt::ShiftModifier;
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::overlay);
    EXPECT_EQ(litKeycaps("overlayShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s, u"Space"_s}));
    EXPECT_EQ(litKeycaps("captureShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s}));
}

// The modifiers stay held throughout, so the 2 can go dark only through its own keycode and not
// because its modifiers left.
TEST_F(WelcomeGuide, AFiredShortcutsKeyGoesDarkOnItsOwnRelease)
{
    openGuide();
    heldModifiers = Qt::ControlModifier | Qt::ShiftModifier;
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
    EXPECT_EQ(litKeycaps("captureShortcutRow"), (QStringList {u"Ctrl"_s, u"Shift"_s, u"2"_s}));
    // The release went to the grab; the keyboard's state tells of it.
    releasedKeycodes.insert(test::xkey::digit2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return litKeycaps("captureShortcutRow") == QStringList {u"Ctrl"_s, u"Shift"_s};
        },
        liveness));
}

// No modifier is held, as when the user lets go before the feedback arrives. The keycaps still
// light, and the next polls find nothing held and darken them.
TEST_F(WelcomeGuide, AShortcutFiredAfterItsKeysWereReleasedGoesDarkAtOnce)
{
    openGuide();
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
    // Checked before the event loop runs again, because a poll would already have darkened the
    // row.
    EXPECT_EQ(litKeycaps("captureShortcutRow").size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return litKeycaps("captureShortcutRow").isEmpty(); }, liveness));
}

TEST_F(WelcomeGuide, ThePermissionsPageIgnoresShortcutsAndKeys)
{
    openGuide();
    turnToPermissionsPage();
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
    EXPECT_EQ(currentPage(), u"permissionsPage"_s);
    // The second page has no keycaps to light, so even keys of a shortcut are passed on.
    EXPECT_FALSE(press(Qt::Key_Control, test::xkey::leftControl));
    EXPECT_FALSE(press(Qt::Key_2, test::xkey::digit2));
    EXPECT_TRUE(currentPageWidget()->findChildren<WelcomeKeycapView*>().isEmpty());
    const auto dots = find<QWidget>("progressDots")->findChildren<WelcomeProgressDotView*>();
    ASSERT_EQ(dots.size(), 2);
    EXPECT_FALSE(dots[0]->isActive());
    EXPECT_TRUE(dots[1]->isActive());
}

// Covers the three stages of the turn: the old page still shown right after the click, the new
// page in the middle, and the fade effect removed at the end.
TEST_F(WelcomeGuide, ContinueCrossFadesToThePermissionsPage)
{
    openGuide();
    find<QAbstractButton>("primaryButton")->click();
    // The first page fades out before the second is drawn.
    EXPECT_EQ(currentPage(), u"shortcutsPage"_s);
    const auto* stack = guide->window()->findChild<QWidget*>(u"contentStack"_s);
    // The fade is a graphics effect on the stack that holds the pages. It exists only while the
    // fade runs, which the wait for nullptr below relies on.
    ASSERT_NE(stack->graphicsEffect(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentPage() == u"permissionsPage"_s; }, liveness));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->graphicsEffect() == nullptr; }, liveness));
    EXPECT_EQ(find<QAbstractButton>("primaryButton")->text(), u"Get Started"_s);
    EXPECT_EQ(find<QAbstractButton>("primaryButton")->accessibleDescription(), u"Closes the welcome guide."_s);
}

// Settings are saved while the guide is open and a shortcut is lit. The old lit state belongs to
// keycaps that are replaced, so it must not carry over, not even to the overlay row whose shortcut
// stayed the same.
TEST_F(WelcomeGuide, SettingsChangesRebuildTheKeycapsWithNoneLit)
{
    openGuide();
    heldModifiers = Qt::ControlModifier | Qt::ShiftModifier;
    guide->showShortcutFeedback(TarnwickHotKeyPurpose::capture);
    // Key 0 with modifiers 0x1800 is shown as Super, Alt and A, in that order.
    saveSettings([](TarnwickSettings& settings) { settings.captureHotKey = {0, 0x1800}; });
    EXPECT_EQ(keycapTitles("captureShortcutRow"), (QStringList {u"Super"_s, u"Alt"_s, u"A"_s}));
    EXPECT_TRUE(litKeycaps("captureShortcutRow").isEmpty());
    EXPECT_TRUE(litKeycaps("overlayShortcutRow").isEmpty());
}

// One way for the user to close the guide. The function gets the fixture, so it can press keys,
// turn the page or click.
struct CloseCase {
    const char* name;
    std::function<void(test::WelcomeGuideFixture&)> close;
};

class WelcomeGuideClosing : public WelcomeGuide, public testing::WithParamInterface<CloseCase> { };

TEST_P(WelcomeGuideClosing, HidesThePanelAndTellsTheOwner)
{
    openGuide();
    GetParam().close(*this);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guide->isWindowVisible(); }, liveness));
    // The owner must hear of the closing exactly once, whichever way was taken.
    EXPECT_EQ(closeCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, WelcomeGuideClosing,
    testing::Values(
        CloseCase {"Escape", [](test::WelcomeGuideFixture& guide) { guide.press(Qt::Key_Escape, test::xkey::escape); }},
        CloseCase {"EscapeOnThePermissionsPage",
            [](test::WelcomeGuideFixture& guide) {
                // Escape must work on the second page as well, so the page is turned before the
                // key is pressed.
                guide.turnToPermissionsPage();
                guide.press(Qt::Key_Escape, test::xkey::escape);
            }},
        CloseCase {"CloseButton",
            [](test::WelcomeGuideFixture& guide) {
                QTest::mouseClick(guide.guide->window()->findChild<QAbstractButton*>(u"closeButton"_s), Qt::LeftButton);
            }},
        CloseCase {"GetStarted",
            [](test::WelcomeGuideFixture& guide) {
                guide.turnToPermissionsPage();
                guide.find<QAbstractButton>("primaryButton")->click();
            }},
        CloseCase {"ReturnOnThePermissionsPage",
            [](test::WelcomeGuideFixture& guide) {
                guide.turnToPermissionsPage();
                guide.press(Qt::Key_Return, test::xkey::returnKey);
            }}),
    test::CaseName());

// Reopening after a close starts over on the first page, while showing a guide that is already
// open must not move it.
TEST_F(WelcomeGuide, ReopeningShowsTheFirstPageAndAnOpenGuideStaysWhereItIs)
{
    openGuide();
    QWidget& window = *guide->window();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of difference is allowed, because QRect::center() rounds to whole pixels.
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - available.center().x()), 1);
    turnToPermissionsPage();
    guide->close();
    openGuide();
    EXPECT_EQ(currentPage(), u"shortcutsPage"_s);

    // Moves the panel off the centre first. If showWindow() centred it again, the position would
    // be off by (60, 40), which an unmoved panel could not reveal.
    window.move(window.pos() + QPoint(60, 40));
    const QPoint moved = window.pos();
    guide->resetToFirstPage();
    guide->showWindow();
    EXPECT_EQ(window.pos(), moved);
}

// The guide stays visible but another window is active, so keys of its shortcuts are ordinary
// typing there and must neither vanish nor light a keycap.
TEST_F(WelcomeGuide, KeysTypedIntoAnotherWindowReachIt)
{
    openGuide();
    QWidget composerWindow;
    auto* composer = new QLineEdit(&composerWindow);
    (new QVBoxLayout(&composerWindow))->addWidget(composer);
    composerWindow.show();
    composerWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&composerWindow));
    composer->setFocus();
    ASSERT_TRUE(guide->isWindowVisible());

    ASSERT_EQ(QApplication::focusWidget(), composer);
    // The final keys of the two default shortcuts, which the guide would be most likely to take by
    // mistake.
    for (const auto& [key, xKeycode] :
        {std::pair {Qt::Key_2, test::xkey::digit2}, {Qt::Key_Space, test::xkey::space}}) {
        press(key, xKeycode);
        release(key, xKeycode);
    }
    EXPECT_EQ(composer->text(), u"2 "_s);
    EXPECT_TRUE(litKeycaps("captureShortcutRow").isEmpty());
    EXPECT_TRUE(litKeycaps("overlayShortcutRow").isEmpty());
}

TEST_F(WelcomeGuide, ThePanelMovesByItsBackground)
{
    openGuide();
    QWidget& window = *guide->window();
    const QPoint start = window.pos();
    // Without a window manager (the offscreen platform) the panel moves itself.
    const QPoint grip(120, 200);
    QTest::mousePress(&window, Qt::LeftButton, {}, grip);
    // Built by hand so that it names no changed button but the left one as held, as Qt reports a
    // drag. The global position is computed before the panel moves.
    QMouseEvent drag(QEvent::MouseMove, QPointF(grip + QPoint(30, 20)),
        window.mapToGlobal(QPointF(grip + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drag);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, grip + QPoint(30, 20));
    // The panel moves by exactly the distance of the drag, 30 to the right and 20 down.
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
}

struct PermissionCase {
    const char* name;
    bool granted;
    const char* platform;
    const char* status;
};

// Has no constructor that makes a controller, because the platform name comes from the case and
// must be known first.
class WelcomeGuidePermission : public test::WelcomeGuideFixture, public testing::TestWithParam<PermissionCase> { };

TEST_P(WelcomeGuidePermission, TheCaptureRowSaysWhetherCaptureWorks)
{
    makeController(QString::fromLatin1(GetParam().platform));
    permission->granted = GetParam().granted;
    openGuide();
    turnToPermissionsPage();
    EXPECT_EQ(find<QLabel>("screenRecordingStatus")->text(), QString::fromLatin1(GetParam().status));
    EXPECT_EQ(find<QWidget>("screenRecordingRow")->findChild<WelcomeIconBox*>()->status(),
        GetParam().granted ? WelcomeIconBox::Status::granted : WelcomeIconBox::Status::needsAccess);
    const auto* grant = currentPageWidget()->findChild<QAbstractButton*>(u"grantButton"_s);
    // The button must exist exactly when the permission is missing, whatever the reason, so one
    // comparison covers both directions.
    EXPECT_EQ(grant != nullptr, !GetParam().granted);
}

// The last two cases share granted = false and differ in the platform, which alone decides the
// reason shown.
INSTANTIATE_TEST_SUITE_P(States, WelcomeGuidePermission,
    testing::Values(PermissionCase {"Granted", true, "xcb", "Granted"},
        PermissionCase {"ProgramMissing", false, "xcb", "Unavailable: capture program missing"},
        PermissionCase {"NoX11Display", false, "wayland", "Unavailable: no X11 display"}),
    test::CaseName());

TEST_F(WelcomeGuide, WithoutASettingToOpenThereIsNoGrantButtonButTheExplanationStays)
{
    permission->granted = false;
    // With no settings to open, a grant button would do nothing, so it must be absent, but the
    // reason still has to be readable.
    permission->hasSettings = false;
    openGuide();
    turnToPermissionsPage();
    EXPECT_EQ(currentPageWidget()->findChild<QAbstractButton*>(u"grantButton"_s), nullptr);
    EXPECT_EQ(find<QLabel>("screenRecordingStatus")->text(), u"Unavailable: capture program missing"_s);
    EXPECT_TRUE(find<QLabel>("screenRecordingStatus")->isVisibleTo(currentPageWidget()));
}

TEST_F(WelcomeGuide, GrantThatOpensNothingChangesNothingVisible)
{
    permission->granted = false;
    openGuide();
    turnToPermissionsPage();
    // Counted after the page is shown, so the checks made while opening it do not blur the one
    // that the click adds.
    const int checks = permission->permissionChecks;
    find<QAbstractButton>("grantButton")->click();
    EXPECT_EQ(permission->openRequests, 1);
    EXPECT_EQ(permission->permissionChecks, checks + 1) << "the page was drawn again";
    EXPECT_TRUE(guide->isWindowVisible());
    EXPECT_EQ(find<QLabel>("screenRecordingStatus")->text(), u"Unavailable: capture program missing"_s);
    EXPECT_NE(currentPageWidget()->findChild<QAbstractButton*>(u"grantButton"_s), nullptr);
}

// The permission arrives during the click itself. No wait follows, so the page must already be
// redrawn when click() returns, with the new status and without the button.
TEST_F(WelcomeGuide, APermissionGrantedInTheOpenedSettingsShowsAtOnce)
{
    permission->granted = false;
    openGuide();
    turnToPermissionsPage();
    permission->grantWhenOpened = true;
    permission->opens = true;
    find<QAbstractButton>("grantButton")->click();
    EXPECT_EQ(find<QLabel>("screenRecordingStatus")->text(), u"Granted"_s);
    EXPECT_EQ(currentPageWidget()->findChild<QAbstractButton*>(u"grantButton"_s), nullptr);
    EXPECT_EQ(
        find<QWidget>("screenRecordingRow")->findChild<WelcomeIconBox*>()->status(), WelcomeIconBox::Status::granted);
}

} // namespace
} // namespace tarnwick
