/*
 * Checks how a surface follows changes that do not come from its keyboard: view model, settings,
 * drops, clipboard, and the end of its window or controller. Rendering is queued, so a test makes
 * its changes, lets the event loop settle and then reads the widgets; the rebuild counter tells
 * how many renderings that took. Tests that expect the view model's text in the composer first
 * move the focus to the window's other field, because a focused composer keeps its own text.
 */
#include "ConversationSurfaceFixture.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/drop/AttachmentDropTarget.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "conversation/quickactions/QuickActionChipView.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/TailElidedLabel.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

class ConversationRendering : public ConversationSurfaceFixture { };

// What a person sees of a surface, apart from pixels.
struct ShownSurface {
    QString composerText;
    QString placeholder;
    QString chip;
    bool chipShown = false;
    // A highlighted row ends in an asterisk, so comparing the lists compares the highlight too.
    QStringList pickerRows;
    int composerHeight = 0;
    std::optional<ConversationSymbol> modelSymbol;
    bool modelEnabled = false;
    bool sendEnabled = false;

    // Reads the widgets and not the view model, so a change that reached the state but was never
    // rendered shows up as a difference.
    static ShownSurface of(const Surface& surface)
    {
        ShownSurface shown;
        shown.composerText = surface.composer().toPlainText();
        shown.placeholder = surface.composer().placeholder();
        shown.chip = surface.chip().label().text();
        shown.chipShown = surface.chip().isVisible();
        for (const QuickActionRowView* row : surface.picker().rows())
            shown.pickerRows.append(row->quickAction().label + (row->showsHighlight() ? u"*"_s : QString()));
        shown.composerHeight = surface.composerChrome().height();
        shown.modelSymbol = surface.modelPickerButton().symbol();
        shown.modelEnabled = surface.modelPickerButton().isEnabled();
        shown.sendEnabled = surface.sendButton().isEnabled();
        return shown;
    }
    // The defaulted comparison takes in each field, so a field added here is compared as soon as
    // the function above fills it.
    friend bool operator==(const ShownSurface&, const ShownSurface&) = default;
};

// The i-th of a run of changes, each of which the view model announces exactly once.
void change(ChatViewModel& viewModel, int index)
{
    switch (index % 5) {
    case 0:
        viewModel.setInputText(u"draft %1\nwith a second line"_s.arg(index));
        break;
    case 1:
        // Chooses an action when the index is also a multiple of 3 and clears it otherwise: 6
        // chooses entry 0, 21 chooses entry 3, and 11 clears. The remainder of 6 keeps the
        // position inside the six actions.
        viewModel.setSelectedQuickAction(
            index % 3 == 0 ? std::optional(QuickAction::all().at(index % 6)) : std::nullopt);
        break;
    case 2:
        // Indices 2, 7 and 12 give quotients 0, 1 and 2, so the model alternates from one such
        // change to the next.
        viewModel.setSessionModel((index / 5) % 2 == 0 ? TarnwickModel::gpt54Mini : TarnwickModel::gpt55);
        break;
    case 3:
        // The indices that get here are 3, 8, 13 and so on, alternately odd and even, so the slash
        // and the plain word take turns.
        viewModel.setInputText(index % 2 ? u"/"_s : u"short"_s);
        break;
    default:
        // The lengths run 4, 9 and so on up to 39 and then start over. They never reach 0, because
        // the indices that get here leave a remainder of 4 when divided by 5.
        viewModel.setInputText(QString(index % 40, u'w'));
        break;
    }
}

TEST_F(ConversationRendering, ABurstOfChangesInOneTurnRendersOnceAndEndsAsIfEachHadRendered)
{
    // Two surfaces with view models of their own take the same changes, one all in a single turn,
    // the other with a rendering after each. The second is the yardstick for the first.
    const Surface burst = makeSurface(ConversationSurfaceStyle::overlay);
    const Surface stepwise = makeSurface(ConversationSurfaceStyle::overlay);
    for (const Surface* surface : {&burst, &stepwise}) {
        // The composer shows the view model's text only while it does not have the focus.
        surface->window->elsewhere->setFocus();
        surface->viewModel->showQuickActionPicker(u"e"_s);
        settle();
    }
    // The setup has already caused renderings, so the checks below count from here.
    const int burstRenders = burst.renders->rebuilds;
    const int stepwiseRenders = stepwise.renders->rebuilds;

    for (int index = 0; index < 1000; ++index)
        change(*burst.viewModel, index);
    EXPECT_EQ(burst.renders->rebuilds, burstRenders) << "never inside the change callback";
    settle();
    // A thousand changes leave a single rendering queued, and it reads the state as it is by then.
    EXPECT_EQ(burst.renders->rebuilds, burstRenders + 1);

    for (int index = 0; index < 1000; ++index) {
        change(*stepwise.viewModel, index);
        // Delivers the queued rendering before the next change is made, so the changes cannot
        // collapse into one.
        QCoreApplication::sendPostedEvents();
    }
    settle();
    EXPECT_EQ(stepwise.renders->rebuilds, stepwiseRenders + 1000);

    const ShownSurface shown = ShownSurface::of(burst);
    EXPECT_EQ(shown, ShownSurface::of(stepwise));
    // The last index, 999, falls into the default branch and leaves 39 letters. Without this
    // check, two surfaces that had both missed the last change would still compare equal.
    EXPECT_EQ(shown.composerText, QString(999 % 40, u'w'));
    // The pixels catch differences in what the struct above does not read, such as colours and
    // positions.
    EXPECT_EQ(::test::renderWidget(burst.root()), ::test::renderWidget(stepwise.root()));
}

TEST_F(ConversationRendering, TheComposerKeepsWhatTheUserTypesWhileItHasTheFocus)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    type(surface, u"typing"_s);
    surface.viewModel->setInputText(u"from the view model"_s);
    settle();
    EXPECT_EQ(surface.composer().toPlainText(), u"typing"_s);

    // The focus has to leave the composer first; the same text was held back above while the
    // composer still had it.
    surface.window->elsewhere->setFocus();
    surface.viewModel->setInputText(u"from the view model"_s);
    settle();
    EXPECT_EQ(surface.composer().toPlainText(), u"from the view model"_s);
}

TEST_F(ConversationRendering, WithoutAConversationNothingCanBeTypedChosenOrSent)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay, Conversation::none, false);
    EXPECT_TRUE(surface.composer().isReadOnly());
    // In Qt a window names the child last asked to take the focus even while it is not shown. Null
    // therefore means that no request was made, and the composer after the new chat means that one
    // was.
    EXPECT_EQ(surface.window->focusWidget(), nullptr) << "no focus request without a conversation";
    EXPECT_FALSE(surface.sendButton().isEnabled());
    EXPECT_EQ(surface.sendButton().tint(), ChromeColour(SemanticColour::disabledControl));
    FirstMouseButton& model = surface.modelPickerButton();
    EXPECT_FALSE(model.isEnabled());
    EXPECT_EQ(model.tint(), ChromeColour(SemanticColour::tertiaryLabel));
    EXPECT_EQ(model.symbol(), ConversationSymbol::sparkles) << "the default model of the settings";
    QTest::mouseClick(&model, Qt::LeftButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no model menu without a conversation";

    surface.viewModel->perform(ChatViewActions::StartNewChat {});
    settle();
    EXPECT_FALSE(surface.composer().isReadOnly());
    EXPECT_EQ(surface.window->focusWidget(), &surface.composer()) << "a conversation asks for the focus";
    EXPECT_TRUE(model.isEnabled());
}

TEST_F(ConversationRendering, ASecondControllerTakesTheViewModelOver)
{
    const Surface first = makeSurface(ConversationSurfaceStyle::overlay);
    // Were the first composer still focused, it would hold back the new text anyway, and its
    // staying empty below would prove nothing about the takeover.
    first.window->elsewhere->setFocus();
    const Surface second = takeOver(first, ConversationSurfaceStyle::mainWindow);
    // Both counts are taken after the takeover, so the renderings it caused are left out.
    const int firstRenders = first.renders->rebuilds;
    const int secondRenders = second.renders->rebuilds;

    first.viewModel->setInputText(u"after the move"_s);
    settle();
    EXPECT_EQ(first.renders->rebuilds, firstRenders);
    EXPECT_EQ(first.composer().toPlainText(), QString()) << "the first surface keeps its last rendering";
    EXPECT_EQ(second.renders->rebuilds, secondRenders + 1);

    const_cast<Surface&>(first).controller.reset();
    settle();
    second.viewModel->setInputText(u"still heard"_s);
    settle();
    // The count is still the one from before both changes: one rendering for the text after the
    // move and one for this text.
    EXPECT_EQ(second.renders->rebuilds, secondRenders + 2) << "the old controller's end leaves onChange alone";
}

TEST_F(ConversationRendering, ASurfaceWhoseWindowWentFirstLetsLaterChangesAndFocusRequestsPass)
{
    Surface surface = makeSurface(ConversationSurfaceStyle::mainWindow);
    // The focus request and the change are both left pending when the window goes, so their queued
    // work meets a surface without widgets.
    surface.controller->focusComposer();
    surface.viewModel->setInputText(u"before the window went"_s);
    // The window deletes the root and every widget of the surface before the queued work runs.
    surface.window.reset();
    EXPECT_EQ(surface.controller->view(), nullptr);
    settle();

    // The second round starts with the widgets already gone, where the first was queued while they
    // still existed.
    surface.viewModel->setInputText(u"after the window went"_s);
    surface.viewModel->setSelectedQuickAction(QuickAction::all().front());
    surface.controller->focusComposer();
    settle();
    EXPECT_EQ(surface.state().inputText, u"after the window went"_s) << "the view model still takes changes";
    // The controller ends after its widgets here, the reverse of the usual order, and must not
    // touch them.
    surface.controller.reset();
    settle();
}

TEST_F(ConversationRendering, TheComposerGrowsWithItsTextAndScrollsBeyondItsMaximum)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::mainWindow);
    ComposerTextView& composer = surface.composer();
    EXPECT_EQ(composer.height(), 28);
    // The chrome adds 20 to the height of the text: 28 gives 48, and the maximum of 180 gives 200.
    EXPECT_EQ(surface.composerChrome().height(), 48);
    type(surface, u"one"_s);
    // Three breaks after the first line make four lines, which still fit without a scroll bar.
    for (int line = 0; line < 3; ++line) {
        press(surface, Qt::Key_Return, Qt::ShiftModifier);
        type(surface, u"more"_s);
    }
    const int fourLines = composer.height();
    EXPECT_GT(fourLines, 28);
    EXPECT_EQ(surface.composerChrome().height(), fourLines + 20);
    EXPECT_EQ(composer.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Twelve more make sixteen lines, enough to pass the maximum height.
    for (int line = 0; line < 12; ++line) {
        press(surface, Qt::Key_Return, Qt::ShiftModifier);
        type(surface, u"more"_s);
    }
    EXPECT_EQ(composer.height(), 180);
    EXPECT_EQ(surface.composerChrome().height(), 200);
    EXPECT_EQ(composer.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    surface.viewModel->setSelectedQuickAction(QuickAction::all().first());
    settle();
    EXPECT_EQ(composer.height(), 180) << "the chip leaves the text's height alone";
    // The text at its maximum, the chrome's 20 and the chip's 34 make 234.
    EXPECT_EQ(surface.composerChrome().height(), 234);
}

TEST_F(ConversationRendering, ThePlaceholderFollowsTheCaptureShortcut)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    EXPECT_EQ(surface.composer().placeholder(), u"Ask anything \u00b7 Screenshot: Ctrl+Shift+2"_s);
    TarnwickSettings settings = m_settingsStore.load();
    // The other settings keep their loaded values. The two modifiers are shown as Ctrl and Alt, so
    // only the middle part of the shortcut changes in the text.
    settings.captureHotKey = TarnwickHotKey {0x13, TarnwickHotKey::commandModifier | TarnwickHotKey::optionModifier};
    m_settingsStore.save(settings);
    m_settingsStore.notifyDidChange();
    settle();
    EXPECT_EQ(surface.composer().placeholder(), u"Ask anything \u00b7 Screenshot: Ctrl+Alt+2"_s);
    // The accessible texts spell the shortcut out in words, without the plus signs of the
    // placeholder.
    EXPECT_EQ(surface.composer().accessibleName(), u"Ask anything. Control Alt 2 attaches screenshot."_s);
    EXPECT_EQ(surface.composer().accessibleDescription(),
        u"Control Alt 2 attaches screenshot. Return sends. Shift Return inserts a newline."_s);
    EXPECT_TRUE(surface.composer().toolTip().contains(u"Ctrl+Alt+2 to attach screenshot"_s));
}

TEST_F(ConversationRendering, TheChatFontSizeReachesTheComposer)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    TarnwickSettings settings = m_settingsStore.load();
    settings.chatFontSize = 17;
    m_settingsStore.save(settings);
    m_settingsStore.notifyDidChange();
    settle();
    // The setting is applied in pixels. QFont gives -1 here for a font set in points, so a mix-up
    // of the units would fail as well.
    EXPECT_EQ(surface.composer().font().pixelSize(), 17);
}

// Files dropped on the surface or pasted into the composer reach the conversation's import.
TEST_F(ConversationRendering, DropsAndPastesAnywhereReachTheImport)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    const QUrl image = QUrl::fromLocalFile(imagePath());
    // Sends the enter event before the drop, the order of a real drag, and returns whether the
    // drop was accepted. Both are delivered before sendEvent returns, so the data can live on the
    // stack.
    const auto drop = [&image](QWidget& target) {
        QMimeData data;
        data.setUrls({image});
        const QPointF point(target.width() / 2.0, 4);
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        QDropEvent dropped(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &dropped);
        return dropped.isAccepted();
    };
    EXPECT_TRUE(drop(surface.root()));
    EXPECT_TRUE(drop(surface.composer()));
    // The clipboard takes ownership of the data, so it is allocated with new and not deleted here.
    auto* pasted = new QMimeData;
    pasted->setUrls({image});
    QApplication::clipboard()->setMimeData(pasted);
    surface.composer().paste();
    settle();
    // One attachment each from the drop on the root, the drop on the composer and the paste; the
    // same file is not merged into one.
    EXPECT_EQ(surface.state().session->attachments.size(), 3);
    EXPECT_EQ(surface.composer().toPlainText(), QString()) << "a pasted file is no text";

    // The handler is copied out so that it can be called once the controller is gone. The cast
    // throws if the root is not a drop target, which fails the test.
    const AttachmentHandler handler = dynamic_cast<AttachmentDropTarget&>(surface.root()).onDropAttachments;
    const_cast<Surface&>(surface).controller.reset();
    QMimeData late;
    late.setUrls({image});
    EXPECT_FALSE(handler(late)) << "a drop that reaches a controller already gone is refused";
}

TEST_F(ConversationRendering, TheOwnersCallbacksServeTheOverlayOnly)
{
    QStringList calls;
    const auto viewModel = makeViewModel();
    // Both controllers are used without a window, since the three calls concern only the owner's
    // callbacks.
    ConversationViewController overlay(
        viewModel, ConversationSurfaceStyle::overlay, [&calls] { calls.append(u"open"_s); },
        [&calls] { calls.append(u"new"_s); }, [&calls] { calls.append(u"close"_s); });
    overlay.openInMainWindow();
    overlay.startNewChat();
    overlay.closeOverlay();
    EXPECT_EQ(calls, (QStringList {u"open"_s, u"new"_s, u"close"_s}));

    // No callbacks are passed this time, so the calls have to manage without them, and the list
    // keeps the overlay's three entries.
    ConversationViewController mainWindow(viewModel, ConversationSurfaceStyle::mainWindow);
    mainWindow.openInMainWindow();
    mainWindow.startNewChat();
    mainWindow.closeOverlay();
    EXPECT_EQ(calls.size(), 3);
}

} // namespace
} // namespace tarnwick::test
