// The coordinator's surfaces on the offscreen platform with two screens side by side: the left
// one 1440 x 900 at the origin, the right one 1920 x 1080 beside it.
#include "CoordinatorFixture.h"

#include "conversation/overlay/OverlayPanelController.h"
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "conversation/placement/GeometryPrinters.h"
#include "conversation/placement/OverlayPanelPlacement.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/window/MainConversationWindowController.h"
#include "conversation/window/TarnwickMainWindow.h"
#include "support/CaseName.h"
#include "support/KeyChords.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include <QAbstractAnimation>
#include <QCursor>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace tarnwick::test {
namespace {

using namespace Qt::StringLiterals;
using tarnwick::test::PrintTo;
using ::test::Theme;

// Where a 390 x 470 panel rests on each screen: centred across, 12 pixels above the bottom edge.
// Left: (1440 - 390) / 2 = 525 and 900 - 470 - 12 = 418. Right: 1440 + (1920 - 390) / 2 = 2205 and
// 1080 - 470 - 12 = 598.
const QRect leftBottomCentre(525, 418, 390, 470);
const QRect rightBottomCentre(2205, 598, 390, 470);

class CoordinatorTest : public CoordinatorFixture {
protected:
    // A new overlay opens on the pointer's screen, so the pointer starts on the left one; without
    // this the expected frames would depend on where an earlier case left it.
    void SetUp() override { QCursor::setPos(700, 400); }

    // Waits until the presentation is over, so that a case never compares or moves a panel that is
    // still growing.
    void showQuickChat()
    {
        coordinator().showOverlay();
        waitForPresentedOverlay();
    }
};

TEST_F(CoordinatorTest, QuickChatGrowsIntoPlaceWhileItFadesIn)
{
    // No wait stands between this call and the checks below it, so they see the animation at its
    // first frame: start geometry and opacity 0. The overlay already counts as visible at that
    // point.
    coordinator().showOverlay();
    QAbstractAnimation* presentation = overlay().presentation();
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(presentation->totalDuration(), 160);
    EXPECT_EQ(panel().geometry(), OverlayPanelPlacement::presentationStartFrame(leftBottomCentre));
    EXPECT_EQ(panel().windowOpacity(), 0.0);
    EXPECT_TRUE(coordinator().isOverlayVisible());

    waitForPresentedOverlay();
    EXPECT_EQ(panel().geometry(), leftBottomCentre);
    EXPECT_EQ(panel().windowOpacity(), 1.0);
    EXPECT_EQ(panel().minimumSize(), QSize(320, 360));
    EXPECT_TRUE(overlay().viewModel()->state().session) << "a new conversation";
    EXPECT_EQ(m_policy.activationPolicy(), ActivationPolicy::regular);
}

TEST_F(CoordinatorTest, TheQuestionPlaceholderFitsTheOverlayWhole)
{
    showQuickChat();
    const ComposerTextView& text = composer(panel());
    EXPECT_EQ(text.placeholder(), u"Ask anything \u00b7 Screenshot: Ctrl+Shift+2"_s);
    // The displayed text equals the full placeholder only if nothing was cut to fit the 390 pixel
    // wide panel.
    EXPECT_EQ(text.displayedPlaceholder(), text.placeholder());
    EXPECT_TRUE(text.toolTip().contains(u"Ctrl+Shift+2 to attach screenshot"_s)) << "the tooltip says it in full";
}

TEST_F(CoordinatorTest, NewChatOnTheSecondScreenGoesToTheBottomCentreOfThatScreen)
{
    showQuickChat();
    // Panel and pointer are put on different screens: x = 2000 is past the left screen's 1440
    // pixels, the pointer at x = 300 is not. The expected frame on the right shows that New Chat
    // follows the panel, unlike a first opening, which follows the pointer.
    panel().move(2000, 100);
    overlay().viewModel()->setInputText(u"draft"_s);
    QCursor::setPos(300, 300);

    coordinator().startNewOverlayConversation();
    waitForPresentedOverlay();
    EXPECT_EQ(panel().geometry(), rightBottomCentre);
    EXPECT_EQ(overlay().viewModel()->state().inputText, QString());
}

TEST_F(CoordinatorTest, QuickChatOpensOnTheScreenUnderThePointer)
{
    QCursor::setPos(2500, 700);
    showQuickChat();
    EXPECT_EQ(panel().geometry(), rightBottomCentre);
}

TEST_F(CoordinatorTest, ACaptureIntoAVisibleOverlayWithAConversationLeavesItWhereItIs)
{
    showQuickChat();
    // Holding the view model and the conversation's id separately tells two failures apart: a
    // replaced overlay, and the same overlay with a new conversation.
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    const QUuid conversation = viewModel->state().session->id;
    panel().move(200, 150);
    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));

    coordinator().startGlobalCapture();
    // Waits for both signs, since the attachment alone would not show that the view model has
    // finished its work. The position is checked only after that, when the capture has no more
    // reason to move the panel.
    spinUntil([&] { return viewModel->state().session->attachments.size() == 1 && !viewModel->state().isBusy; });
    settle();
    EXPECT_EQ(overlay().viewModel(), viewModel);
    EXPECT_EQ(viewModel->state().session->id, conversation) << "the screenshot joins the conversation";
    EXPECT_EQ(panel().pos(), QPoint(200, 150));
}

TEST_F(CoordinatorTest, AFailedCaptureIntoAVisibleOverlayKeepsItWhereItIs)
{
    // Set before the capture starts, so that this capture is the one that runs the failing
    // program.
    useScreenshotProgram(failing());
    showQuickChat();
    panel().move(200, 150);
    coordinator().startGlobalCapture();
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    spinUntil([&] { return viewModel->state().errorMessage.has_value() && !viewModel->state().isBusy; });
    settle();
    EXPECT_TRUE(coordinator().isOverlayVisible());
    EXPECT_EQ(panel().pos(), QPoint(200, 150));
}

TEST_F(CoordinatorTest, AHiddenOverlayIsReplacedOnceTheNextCaptureHasItsScreenshot)
{
    showQuickChat();
    const std::shared_ptr<ChatViewModel> hidden = overlay().viewModel();
    coordinator().hideOverlay();
    // Hiding does not discard the conversation; it starts one retention delay, and the view model
    // stays with the overlay until that delay expires or a capture replaces it.
    ASSERT_EQ(m_retention->pendingDelays().size(), 1U);

    coordinator().startGlobalCapture();
    // Checked straight after the start, before any wait: a capture that is cancelled or fails must
    // still find the old conversation in place.
    EXPECT_EQ(overlay().viewModel(), hidden) << "kept while the capture runs";
    waitForPresentedOverlay();
    EXPECT_NE(overlay().viewModel(), hidden);
    // The local shared pointer keeps the old view model alive, so its emptied session can be read
    // after the overlay has moved on to another one.
    EXPECT_FALSE(hidden->state().session) << "the hidden conversation was discarded";
    EXPECT_TRUE(m_retention->pendingDelays().empty());
    EXPECT_EQ(overlay().viewModel()->state().session->attachments.size(), 1);
}

TEST_F(CoordinatorTest, EscapeOnAHiddenPanelDoesNothing)
{
    showQuickChat();
    coordinator().hideOverlay();
    ASSERT_EQ(m_retention->pendingDelays().size(), 1U);
    // Lets the first hidden overlay expire, so the second round works on a panel opened after an
    // expiry. One pending delay after the second hide is then the baseline for Escape.
    m_retention->expireAll();
    showQuickChat();
    coordinator().hideOverlay();
    ASSERT_EQ(m_retention->pendingDelays().size(), 1U);

    // A hidden panel gets no keys from the keyboard, so the event is sent to it directly. Were it
    // handled as a dismissal, a second retention delay could join the pending one.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel(), &escape);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(m_retention->pendingDelays().size(), 1U) << "no second dismissal";
}

TEST_F(CoordinatorTest, TheShellHearsWhenTheOverlayIsShownOrHidden)
{
    QList<bool> heard;
    // Reads the state inside the callback, so the list also proves that isOverlayVisible() has
    // already changed when the shell is told.
    coordinator().setOnOverlayVisibilityChanged([&] { heard.append(coordinator().isOverlayVisible()); });
    showQuickChat();
    coordinator().hideOverlay();
    // Not followed by a wait: the third entry must be there as soon as the call returns, not when
    // the fade has ended.
    coordinator().showOverlay();
    EXPECT_EQ(heard, (QList<bool> {true, false, true}));
}

TEST_F(CoordinatorTest, TheOverlaysKeysPromoteAndStartANewChat)
{
    showQuickChat();
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    viewModel->setInputText(u"draft"_s);
    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    settle();
    // Keys go where a keyboard sends them: to the focused composer.
    ASSERT_EQ(panel().focusWidget(), static_cast<QWidget*>(&composer(panel())));
    ::test::pressChord(composer(panel()), Qt::Key_N, Qt::ControlModifier);
    // Read through the view model taken before the chord: New Chat empties the same view model
    // rather than putting another in its place, and the promotion below relies on that identity
    // too.
    EXPECT_EQ(viewModel->state().inputText, QString()) << "Ctrl+N started a new chat";

    ::test::pressChord(composer(panel()), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(coordinator().mainWindows().size(), 1U);
    // Promotion hands the view model over instead of copying the conversation: the window has the
    // very same object and no overlay is left.
    EXPECT_EQ(coordinator().mainWindows().front()->viewModel(), viewModel);
    EXPECT_EQ(coordinator().activeOverlay(), nullptr);
    settle();
    EXPECT_TRUE(coordinator().mainWindows().front()->window().isVisible());
}

TEST_F(CoordinatorTest, PreviewSurfacesOpenWithTheirConversations)
{
    coordinator().loadPreviewMainWindow();
    ASSERT_EQ(coordinator().mainWindows().size(), 1U);
    MainConversationWindowController& window = *coordinator().mainWindows().front();
    // Centred on the left screen, where the pointer is: (1440 - 806) / 2 = 317 and (900 - 852) / 2
    // = 24.
    EXPECT_EQ(window.window().geometry(), QRect(317, 24, 806, 852));
    EXPECT_FALSE(window.viewModel()->state().session->messages.isEmpty());
    EXPECT_TRUE(window.window().isVisible());

    coordinator().loadPreviewOverlay();
    waitForPresentedOverlay();
    EXPECT_FALSE(overlay().viewModel()->state().session->messages.isEmpty());
    EXPECT_EQ(panel().geometry(), leftBottomCentre) << "the preview conversation has no anchor";
    EXPECT_EQ(m_policy.activationPolicy(), ActivationPolicy::regular);
}

TEST_F(CoordinatorTest, ClosingTheLastVisibleSurfaceMakesTheApplicationAnAccessory)
{
    showQuickChat();
    // Promotion takes the overlay away, which leaves the main window as the only surface. Closing
    // it must therefore both empty the list of windows and switch the activation policy.
    coordinator().promoteOverlayToMainWindow();
    ASSERT_EQ(m_policy.activationPolicy(), ActivationPolicy::regular);
    coordinator().mainWindows().front()->window().close();
    EXPECT_TRUE(coordinator().mainWindows().empty());
    EXPECT_EQ(m_policy.activationPolicy(), ActivationPolicy::accessory);
    EXPECT_FALSE(coordinator().hasVisibleSurfaces());
}

// One window to squeeze the composer into: the overlay, or the main window it is promoted to,
// resized to the given size.
struct TallComposerCase {
    const char* name;
    bool mainWindow;
    QSize size;
};

class TallComposer : public CoordinatorTest,
                     public testing::WithParamInterface<std::tuple<TallComposerCase, Theme>> { };

// A chosen quick action and more lines than the composer shows at once: the transcript gives way,
// and in the smallest windows the composer scrolls sooner, so its frame and caret stay in the window.
TEST_P(TallComposer, KeepsItsFrameAndCaretInTheWindow)
{
    // The theme is applied before the first surface is built, so the whole window is made under
    // it.
    const auto& [row, theme] = GetParam();
    ::test::applyTheme(theme);
    showQuickChat();
    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    // Typing the start of a command and pressing Return picks a quick action. The assertion below
    // stops the case if none was chosen, since the composer would then lack the part that makes it
    // tall.
    QTest::keyClicks(&composer(panel()), u"/tr"_s);
    QTest::keyClick(&composer(panel()), Qt::Key_Return);
    ASSERT_TRUE(overlay().viewModel()->state().selectedQuickAction);
    // Shift+Return breaks the line where a plain Return would act on the text. Fourteen lines with
    // a break after each leave the caret on an empty line below them.
    for (int line = 1; line <= 14; ++line) {
        QTest::keyClicks(&composer(panel()), u"Line %1 of the text to translate"_s.arg(line));
        QTest::keyClick(&composer(panel()), Qt::Key_Return, Qt::ShiftModifier);
    }
    QWidget* window = &panel();
    if (row.mainWindow) {
        // Promoted only after typing, so the main window has to show the draft and the quick
        // action that came along with the view model.
        coordinator().promoteOverlayToMainWindow();
        window = &coordinator().mainWindows().front()->window();
    }
    window->resize(row.size);
    settle();
    // A minimum size larger than the row's would make Qt keep the window bigger, and the checks
    // below would pass without testing the small size.
    ASSERT_EQ(window->size(), row.size);

    // Looked up again in the chosen window, because after a promotion the text is in the main
    // window's composer. The caret is then sent to the end, the place hardest to keep in view.
    ComposerTextView& text = composer(*window);
    text.moveCursor(QTextCursor::End);
    settle();
    const auto* chrome = window->findChild<QWidget*>(u"composerChromeView"_s);
    ASSERT_NE(chrome, nullptr);
    const QRect frame(chrome->mapTo(window, QPoint(0, 0)), chrome->size());
    EXPECT_TRUE(window->rect().contains(frame)) << testing::PrintToString(frame);
    // cursorRect() counts from the viewport's corner, so it is shifted by that corner's place in
    // the window: a caret at y = 60 in a viewport at y = 300 is at y = 360 in the window.
    const QRect caret = text.cursorRect().translated(text.viewport()->mapTo(window, QPoint(0, 0)));
    // Two checks are needed: being inside the viewport shows that the text scrolled to the caret,
    // but a viewport could itself reach past the window's edge, which the next check rules out.
    EXPECT_TRUE(QRect(text.viewport()->mapTo(window, QPoint(0, 0)), text.viewport()->size()).contains(caret))
        << "the caret scrolled into view: " << testing::PrintToString(caret);
    EXPECT_TRUE(window->rect().contains(caret)) << testing::PrintToString(caret);
    ::test::saveWidgetPicture(*window);
}

// Three sizes in two themes give six cases. 320 x 360 is the panel's minimum size, as checked in
// the first test.
INSTANTIATE_TEST_SUITE_P(Sizes, TallComposer,
    testing::Combine(testing::Values(TallComposerCase {"overlay", false, {390, 470}},
                         TallComposerCase {"smallestOverlay", false, {320, 360}},
                         TallComposerCase {"smallestMainWindow", true, {360, 420}}),
        testing::Values(Theme::light, Theme::dark)),
    PrintedName());

} // namespace
} // namespace tarnwick::test
