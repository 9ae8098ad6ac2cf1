// The coordinator with its real surfaces on the session's X server: view models that talk to the
// fake backend on loopback, a fake screenshot program, keys and clicks from xdotool.
#include "CoordinatorFixture.h"

#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/overlay/OverlayControls.h"
#include "conversation/overlay/OverlayPanelController.h"
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "conversation/placement/GeometryPrinters.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/transcript/ConversationTranscriptView.h"
#include "conversation/window/MainConversationWindowController.h"
#include "conversation/window/TarnwickMainWindow.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tarnwick::test {
namespace {

using namespace Qt::StringLiterals;

// The capture script leaves the pointer here. Half the panel's size taken off gives the frame
// below: 700 - 195 = 505 and 300 - 235 = 65.
const QPoint anchor(700, 300);
// A 390 x 470 panel centred on the anchor, on the session's one 1440 x 900 screen.
const QRect anchoredFrame(505, 65, 390, 470);
// Differs from the anchor by 100 pixels in height, so a panel centred on the pointer's position
// before the capture would miss anchoredFrame.
const QPoint restingPointer(700, 400);
// Centred across the 1440 pixel screen, (1440 - 390) / 2 = 525, with its lower edge at 418 + 470 =
// 888, 12 pixels above the screen's end.
const QRect bottomCentreFrame(525, 418, 390, 470);

// Every text a surface shows: its text views and labels.
QString shownText(const QWidget& surface)
{
    // Hidden children are included, so a match shows that the surface holds the text, not that it
    // is on screen.
    QStringList texts;
    for (const QTextEdit* edit : surface.findChildren<QTextEdit*>())
        texts.append(edit->toPlainText());
    for (const QLabel* label : surface.findChildren<QLabel*>())
        texts.append(label->text());
    return texts.join(u'\n');
}

// Drives the surfaces as a user would and then checks the view models, the geometry and the
// activation policy. Input from xdotool reaches whichever window the X server has focused or under
// the pointer, so the helpers wait for the right state before they send any.
class CoordinatorOnX11 : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // xdotool needs an X server. A fatal failure here makes gtest skip the test body.
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
        // The pointer outlives a test, so each one starts from the same place.
        QCursor::setPos(restingPointer);
    }

    // Waits until the window is active with the composer focused, as a user types into it.
    void waitForComposerFocus(QWidget& window)
    {
        // Both conditions count: a window can be active while another of its widgets holds the
        // focus, and the keys would go there.
        spinUntil([&] { return window.isActiveWindow() && window.focusWidget() == &composer(window); });
    }

    void typeAndSend(QWidget& window, const QString& word)
    {
        // The focus must be settled first, since the typed keys carry no target window.
        waitForComposerFocus(window);
        ASSERT_EQ(xdotool(u"type --delay 5 "_s + word), 0);
        // Return is sent once the whole word has arrived, so that a partly typed message is not
        // submitted.
        spinUntil([&] { return composer(window).toPlainText() == word; });
        ASSERT_EQ(xdotool(u"key Return"_s), 0);
    }

    void captureIntoANewOverlay()
    {
        // Must precede the capture, because the program is handed over when the view model is
        // made.
        useScreenshotProgram(capturingAt(anchor));
        coordinator().startGlobalCapture();
        // Holds because the capture runs as a separate process, whose end has not been handled yet
        // when startGlobalCapture() returns.
        ASSERT_EQ(overlay().panel(), nullptr) << "the panel appears only when the capture ends";
        waitForPresentedOverlay();
    }

    static QString answerText(const ChatViewModel& viewModel)
    {
        // Empty until an assistant message exists, so callers can poll this from before the answer
        // begins.
        const std::optional<ConversationMessage> answer = lastAssistantMessage(viewModel);
        return answer ? answer->text : QString();
    }

    // A new Quick Chat in which "Hi" was answered with "Hello.".
    std::shared_ptr<ChatViewModel> overlayAfterOneExchange()
    {
        // The response is in place before the question goes out, as the fake backend answers from
        // what was registered.
        onResponses(answer({"Hello."}));
        coordinator().showOverlay();
        waitForPresentedOverlay();
        std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
        typeAndSend(panel(), u"Hi"_s);
        // The full text can be there while the request is still finishing, so the busy flag is
        // awaited too. Otherwise the next step could start in the middle of a request.
        spinUntil([&] { return answerText(*viewModel) == u"Hello."_s && !viewModel->state().isBusy; });
        return viewModel;
    }

    static void saveLightAndDark(QWidget& window)
    {
        ::test::saveWidgetPicture(window, u"light"_s);
        ::test::applyTheme(::test::Theme::dark);
        // The theme change is left to take effect before the second picture. The light theme is
        // put back afterwards because the theme outlives this test.
        settle();
        ::test::saveWidgetPicture(window, u"dark"_s);
        ::test::applyTheme(::test::Theme::light);
    }
};

// Follows one capture from the screenshot to the finished answer: placement, activation policy,
// the request sent and the text shown.
TEST_F(CoordinatorOnX11, ACaptureOpensTheOverlayOnTheAnchorAndTheAnswerStreamsIn)
{
    // Three pieces, so the full sentence compared below can appear only if they are joined in
    // order.
    onResponses(answer({"It is ", "a receipt ", "from the bakery."}));
    captureIntoANewOverlay();
    EXPECT_EQ(panel().geometry(), anchoredFrame);
    EXPECT_EQ(m_policy.activationPolicy(), ActivationPolicy::regular);

    typeAndSend(panel(), u"Summarise"_s);
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    spinUntil(
        [&] { return answerText(*viewModel) == u"It is a receipt from the bakery."_s && !viewModel->state().isBusy; });
    // The view model is finished before the widgets are; queued renders must run before the shown
    // text is read.
    settle();
    const ConversationSession& session = *viewModel->state().session;
    EXPECT_EQ(session.attachments.size(), 1);
    EXPECT_EQ(session.anchorPoint, QPointF(anchor));
    // The first request must carry both the typed word and the captured image.
    EXPECT_TRUE(requestBody(0).contains("Summarise"));
    EXPECT_TRUE(requestBody(0).contains("input_image"));
    EXPECT_TRUE(shownText(panel()).contains(u"It is a receipt from the bakery."_s));
    saveLightAndDark(panel());
}

// Promotes the overlay while its answer is half received, to show that the window takes over the
// running conversation instead of a copy.
TEST_F(CoordinatorOnX11, OpenInMainWindowKeepsTheConversationAndItsStream)
{
    // The hold after "Partial" keeps the stream open for as long as the promotion takes, so the
    // order of events does not depend on timing.
    onHeldAnswer();
    captureIntoANewOverlay();
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    typeAndSend(panel(), u"Explain"_s);
    spinUntil([&] { return answerText(*viewModel) == u"Partial"_s; });

    // Read before the shortcut is sent: once the overlay has become a main window, panel() throws.
    const QRect panelFrame = panel().geometry();
    ASSERT_EQ(xdotool(u"key ctrl+o"_s), 0);
    spinUntil([&] { return coordinator().mainWindows().size() == 1; });
    EXPECT_EQ(coordinator().activeOverlay(), nullptr);
    MainConversationWindowController& window = *coordinator().mainWindows().front();
    EXPECT_EQ(window.viewModel(), viewModel) << "the same conversation";
    EXPECT_EQ(window.window().geometry(), panelFrame) << "where the panel was";
    spinUntil([&] { return window.window().isActiveWindow(); });

    // The rest of the answer arrives after the move, and has to reach both the view model and the
    // new window.
    m_backend.release("end");
    spinUntil([&] { return answerText(*viewModel) == u"Partial answer"_s && !viewModel->state().isBusy; });
    settle();
    EXPECT_TRUE(shownText(window.window()).contains(u"Partial answer"_s)) << "the stream goes on in the window";
    saveLightAndDark(window.window());

    // The promoted conversation no longer belongs to an overlay, so this has to start another one.
    coordinator().showOverlay();
    waitForPresentedOverlay();
    EXPECT_NE(overlay().viewModel(), viewModel);
    EXPECT_TRUE(overlay().viewModel()->state().session->messages.isEmpty()) << "a new, empty Quick Chat";
}

// Hides the overlay twice, once coming back before the retention ends and once letting it end, and
// compares conversation and position after each.
TEST_F(CoordinatorOnX11, HiddenForLessThanTheRetentionTheOverlayComesBackAsItWas)
{
    onResponses(answer({"Hello."}));
    coordinator().showOverlay();
    waitForPresentedOverlay();
    EXPECT_EQ(panel().geometry(), bottomCentreFrame);
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    typeAndSend(panel(), u"Hi"_s);
    spinUntil([&] { return answerText(*viewModel) == u"Hello."_s && !viewModel->state().isBusy; });
    const QUuid conversation = viewModel->state().session->id;
    // Away from bottomCentreFrame, so that a panel placed anew can be told from one that kept its
    // position.
    panel().move(300, 200);

    ASSERT_EQ(xdotool(u"key Escape"_s), 0);
    spinUntil([&] { return !coordinator().isOverlayVisible(); });
    EXPECT_EQ(m_policy.activationPolicy(), ActivationPolicy::accessory);
    // One expiry is pending, with the full delay. The manual scheduler never runs it by itself, so
    // the test does not depend on how long the steps take.
    EXPECT_EQ(m_retention->pendingDelays(), std::vector<double> {180.0});

    coordinator().showOverlay();
    waitForPresentedOverlay();
    EXPECT_EQ(overlay().viewModel(), viewModel);
    EXPECT_EQ(viewModel->state().session->id, conversation);
    EXPECT_EQ(panel().pos(), QPoint(300, 200)) << "where the user had moved it";
    // Showing the overlay again must cancel the expiry, or the conversation would later be closed
    // while in use.
    EXPECT_TRUE(m_retention->pendingDelays().empty());

    coordinator().hideOverlay();
    m_retention->expireAll();
    EXPECT_EQ(coordinator().activeOverlay(), nullptr);
    // The test's own shared pointer keeps the view model alive, which lets the ended session be
    // seen.
    EXPECT_FALSE(viewModel->state().session) << "the expired conversation is closed";

    coordinator().showOverlay();
    waitForPresentedOverlay();
    EXPECT_NE(overlay().viewModel(), viewModel);
    EXPECT_TRUE(overlay().viewModel()->state().session->messages.isEmpty());
    // The moved position goes with the expired overlay; the new one is placed from scratch.
    EXPECT_EQ(panel().geometry(), bottomCentreFrame);
}

TEST_F(CoordinatorOnX11, ASecondCaptureWhileAMainWindowIsActiveGoesThere)
{
    // Leaves the first attachment in the conversation and the capturing program set for the two
    // captures below.
    captureIntoANewOverlay();
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    coordinator().promoteOverlayToMainWindow();
    MainConversationWindowController& window = *coordinator().mainWindows().front();
    // Routing prefers a main window only while it is key, so a capture started before activation
    // would open an overlay instead.
    spinUntil([&] { return window.window().isActiveWindow(); });

    coordinator().startGlobalCapture();
    // One attachment from the overlay plus this one makes 2; the window's own button below makes
    // 3.
    spinUntil([&] { return viewModel->state().session->attachments.size() == 2 && !viewModel->state().isBusy; });
    EXPECT_EQ(coordinator().activeOverlay(), nullptr) << "no overlay was made";
    EXPECT_EQ(coordinator().mainWindows().size(), 1U);

    QTest::mouseClick(&window.window().addScreenshotButton(), Qt::LeftButton);
    spinUntil([&] { return viewModel->state().session->attachments.size() == 3 && !viewModel->state().isBusy; });

    // Closing the last window leaves no surface, which is why the activation policy returns to
    // accessory.
    ASSERT_EQ(xdotool(u"key ctrl+w"_s), 0);
    spinUntil([&] { return coordinator().mainWindows().empty(); });
    EXPECT_FALSE(viewModel->state().session) << "closing the window ends the conversation";
    EXPECT_EQ(m_policy.activationPolicy(), ActivationPolicy::accessory);
}

// A failure has to be visible although no surface was open, so the overlay appears with the error
// in place of a screenshot.
TEST_F(CoordinatorOnX11, AFailedCaptureShowsTheOverlayWithTheError)
{
    useScreenshotProgram(failing());
    coordinator().startGlobalCapture();
    waitForPresentedOverlay();
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    // The script's standard error output becomes the message, without the line end that echo adds.
    EXPECT_EQ(viewModel->state().errorMessage, u"cannot reach the display"_s);
    EXPECT_TRUE(shownText(panel()).contains(u"cannot reach the display"_s));
    // The failing script reports no selection, so the panel takes its default place and not one
    // around the pointer.
    EXPECT_EQ(panel().geometry(), bottomCentreFrame);
    EXPECT_EQ(m_policy.activationPolicy(), ActivationPolicy::regular);
    saveLightAndDark(panel());

    // Escape goes to the focused window; sent earlier it could miss the panel.
    spinUntil([&] { return panel().isActiveWindow(); });
    ASSERT_EQ(xdotool(u"key Escape"_s), 0);
    spinUntil([&] { return !coordinator().isOverlayVisible(); });
    EXPECT_EQ(m_policy.activationPolicy(), ActivationPolicy::accessory);
}

// Unlike the failing script, this one exits with 1 and prints nothing, and that must be taken as
// the user's choice and not as an error.
TEST_F(CoordinatorOnX11, ACancelledCaptureStaysQuiet)
{
    useScreenshotProgram(cancelling());
    coordinator().startGlobalCapture();
    // The overlay already exists here, without a panel, so its view model can be watched while the
    // capture runs.
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    spinUntil([&] { return !viewModel->state().isBusy; });
    // Gives a panel that was wrongly queued the chance to appear before its absence is checked.
    settle();
    EXPECT_EQ(overlay().panel(), nullptr);
    EXPECT_FALSE(viewModel->state().errorMessage);
    EXPECT_EQ(m_policy.activationPolicy(), ActivationPolicy::accessory);
}

// The click that activates the window must also press the button, instead of being used up by the
// activation.
TEST_F(CoordinatorOnX11, AFirstClickOnAnInactiveOverlaysNewChatActsAtOnce)
{
    const std::shared_ptr<ChatViewModel> viewModel = overlayAfterOneExchange();

    QWidget other;
    // Starts at x = 1000, to the right of bottomCentreFrame, which ends at 915, so it takes the
    // activation without covering the panel.
    other.setGeometry(1000, 50, 200, 120);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    FirstMouseButton& newChat = overlay().controls()->newChatButton();
    QCursor::setPos(newChat.mapToGlobal(newChat.rect().center()));
    // The controls fade in under the pointer; the click waits until they are fully shown.
    spinUntil([&] { return overlay().controls()->opacity() == 1.0; });
    // Hovering alone must not have activated the panel, or the click would no longer be a first
    // click.
    ASSERT_FALSE(panel().isActiveWindow());

    ASSERT_EQ(xdotool(u"click 1"_s), 0);
    spinUntil([&] { return viewModel->state().session->messages.isEmpty(); });
    EXPECT_EQ(overlay().viewModel(), viewModel) << "a new conversation in the same overlay";
}

TEST_F(CoordinatorOnX11, ClickingCopyOrSignUpInTheTranscriptLeavesTheKeyboardInTheComposer)
{
    // The doubled backslashes leave \n in the event's JSON, which decodes to line ends around the
    // code block.
    onResponses(answer({"Run this:\\n\\n```\\nls -la\\n```"}));
    // Answers the second question, and leads to the notice with the sign-up button.
    onResponses(FakeBackend::respond(402,
        R"({"error":{"code":"quota_exceeded"},"quota":{"tier":"anonymous","limit":5000,"used":5000,"remaining":0,)"
        R"("period_key":"2025-06","reset_at":"2025-07-01"}})"));
    coordinator().showOverlay();
    waitForPresentedOverlay();
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    typeAndSend(panel(), u"Listing"_s);
    spinUntil([&] { return answerText(*viewModel).contains(u"ls -la"_s) && !viewModel->state().isBusy; });

    // Clicks and then types without waiting for the composer's focus: if the button had taken the
    // keyboard, the word would not arrive and the wait would fail. The composer is cleared at the
    // end so that the next word can be compared whole.
    const auto clickThenType = [&](const QAbstractButton& button, const QString& word) {
        const QPoint centre = button.mapToGlobal(button.rect().center());
        ASSERT_EQ(xdotool(u"mousemove %1 %2 sleep 0.05 click 1"_s.arg(centre.x()).arg(centre.y())), 0);
        settle();
        ASSERT_EQ(xdotool(u"type --delay 5 "_s + word), 0);
        spinUntil([&] { return composer(panel()).toPlainText() == word; });
        EXPECT_EQ(panel().focusWidget(), &composer(panel()));
        composer(panel()).clear();
    };
    const QAbstractButton* copy = nullptr;
    // The button appears once the answer is rendered, so the search is repeated. When several
    // visible buttons match, the last one found is used.
    spinUntil([&] {
        for (const QToolButton* button : panel().findChildren<QToolButton*>()) {
            if (button->text() == u"Copy"_s && button->isVisible())
                copy = button;
        }
        return copy != nullptr;
    });
    clickThenType(*copy, u"after"_s);
    // The code alone is copied, without the fences or the sentence before them.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ls -la"_s);

    typeAndSend(panel(), u"Again"_s);
    spinUntil([&] { return viewModel->state().quotaExceededNotice.has_value() && !viewModel->state().isBusy; });
    QPushButton* signUp = nullptr;
    // The notice can be in the state before its widget exists, so a null result just means another
    // turn.
    spinUntil([&] {
        signUp = panel().findChild<QPushButton*>(u"quotaActionButton"_s);
        return signUp && signUp->isVisible();
    });
    ASSERT_EQ(signUp->text(), u"Sign Up"_s);
    clickThenType(*signUp, u"typed"_s);
}

// Looks for bare points on the real layout instead of assuming coordinates, then clicks both and
// drags from one.
TEST_F(CoordinatorOnX11, ClickingOrDraggingTheOverlaysBackgroundLeavesTheKeyboardInTheComposer)
{
    overlayAfterOneExchange();
    settle();
    waitForComposerFocus(panel());
    const auto* transcript = panel().findChild<ConversationTranscriptView*>();
    ASSERT_NE(transcript, nullptr);

    // The first point, row by row from below the hover controls (which come up where the pointer
    // goes), whose widget is one of `backgrounds`, away from the edges the panel resizes by.
    const OverlayControls* overlayControls = overlay().controls();
    ASSERT_NE(overlayControls, nullptr);
    const QWidget& controls = overlayControls->bar();
    // 16 pixels below the controls, in the panel's coordinates; the search keeps the same distance
    // from the other edges.
    const int top = controls.mapTo(&panel(), QPoint(0, controls.height())).y() + 16;
    // Tries a grid with a step of 4 pixels and returns a global position, as xdotool needs. Asking
    // which widget is on top at each point rules out spots covered by a child, such as a message.
    // Empty when no point fits.
    const auto pointOn = [&](const QList<const QWidget*>& backgrounds) -> std::optional<QPoint> {
        for (int y = top; y < panel().height() - 16; y += 4) {
            for (int x = 16; x < panel().width() - 16; x += 4) {
                const QPoint global = panel().mapToGlobal(QPoint(x, y));
                if (backgrounds.contains(QApplication::widgetAt(global)))
                    return global;
            }
        }
        return std::nullopt;
    };
    const auto typeIntoComposer = [&](const QString& word) {
        settle();
        ASSERT_EQ(xdotool(u"type --delay 5 "_s + word), 0);
        spinUntil([&] { return composer(panel()).toPlainText() == word; });
        EXPECT_EQ(panel().focusWidget(), &composer(panel()));
        composer(panel()).clear();
    };
    const std::optional<QPoint> listBackground = pointOn({&transcript->documentView(), transcript->viewport()});
    ASSERT_TRUE(listBackground) << "no empty part of the list";
    // The views the list sits in, up to the panel: bare background wherever they show.
    QList<const QWidget*> surfaces;
    // Ends with the panel itself, so its own background counts as well as that of the views
    // between.
    for (const QWidget* view = transcript->parentWidget(); view; view = view->parentWidget())
        surfaces.append(view);
    const std::optional<QPoint> panelBackground = pointOn(surfaces);
    ASSERT_TRUE(panelBackground) << "no bare part of the panel";

    // Both points were found before any click and stay valid while the panel does not move, which
    // is why the drag comes last.
    for (const QPoint point : {*listBackground, *panelBackground}) {
        ASSERT_EQ(xdotool(u"mousemove %1 %2 sleep 0.05 click 1"_s.arg(point.x()).arg(point.y())), 0);
        typeIntoComposer(u"clicked"_s);
    }

    const QPoint start = panel().pos();
    // Two moves of 30 by 20 with pauses, so that the press and the motion arrive as separate
    // events and are seen as a drag. Only the fact that the panel moved is checked, not the
    // distance.
    ASSERT_EQ(xdotool(u"mousemove %1 %2 sleep 0.05 mousedown 1 sleep 0.05 mousemove_relative 30 20 sleep 0.05 "
                      "mousemove_relative 30 20 sleep 0.05 mouseup 1"_s.arg(listBackground->x())
                          .arg(listBackground->y())),
        0);
    spinUntil([&] { return panel().pos() != start; });
    typeIntoComposer(u"dragged"_s);
}

} // namespace
} // namespace tarnwick::test
