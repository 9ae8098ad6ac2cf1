/*
 * Types slash words into the composer and follows them through the quick action picker to a chosen
 * action or a sent message. Text that starts with a slash opens the picker and filters its rows;
 * Return or a click on a row moves the choice into the view model, removes the slash word from the
 * composer and shows a chip. Return with no matching row sends the text as typed. Widgets and view
 * model state are checked side by side, and they agree only after the surface has caught up, which
 * type() sees to itself and other changes leave to settle().
 */
#include "ConversationSurfaceFixture.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "conversation/quickactions/QuickActionChipView.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/TailElidedLabel.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

using ::test::Theme;

class QuickActionPicking : public ConversationSurfaceFixture {
protected:
    // Imports the fixture's image as a local file URL and lets the surface catch up. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void addImageAttachment(const Surface& surface)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(imagePath())});
        ASSERT_TRUE(surface.viewModel->importAttachments(data));
        settle();
    }
};

TEST_F(QuickActionPicking, APickerIsAsHighAsItsRowsAndSitsOnTheComposer)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    QuickActionPickerOverlayView& picker = surface.picker();
    type(surface, u"/xt"_s);
    ASSERT_EQ(QuickAction::filtered(u"xt"_s).size(), 2);
    EXPECT_EQ(picker.rows().size(), 2);
    // Two rows of about 44 pixels take 88, which leaves about 12 for the space around them.
    EXPECT_EQ(picker.height(), 100);
    // The chrome is mapped into the root's coordinates so that it can be compared with the
    // picker's geometry.
    const QRect chrome(surface.composerChrome().mapTo(&surface.root(), QPoint(0, 0)), surface.composerChrome().size());
    // QRect::bottom() is the last row inside the rectangle: a picker at y 300 and 100 high ends at
    // 399 and touches a chrome whose top is 400.
    EXPECT_EQ(picker.geometry().bottom() + 1, chrome.top());
    EXPECT_EQ(picker.x(), chrome.x());
    EXPECT_EQ(picker.width(), chrome.width());
    for (const QuickActionRowView* row : picker.rows())
        EXPECT_NEAR(row->height(), 44, 1);

    // Typing more lines moves the chrome up: the picker follows it.
    press(surface, Qt::Key_Return, Qt::ShiftModifier);
    press(surface, Qt::Key_Return, Qt::ShiftModifier);
    // The first rectangle is a copy and does not move with the chrome, so the position is read
    // again. The next check proves that the chrome did move, without which the last one would say
    // nothing new.
    const QRect taller(surface.composerChrome().mapTo(&surface.root(), QPoint(0, 0)), surface.composerChrome().size());
    EXPECT_LT(taller.top(), chrome.top());
    EXPECT_EQ(picker.geometry().bottom() + 1, taller.top());
}

TEST_F(QuickActionPicking, APickerOverATallComposerStaysInsideTheSurface)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    type(surface, u"/"_s);
    // The slash stays alone on the first line while twelve more lines make the chrome grow.
    for (int line = 0; line < 12; ++line) {
        press(surface, Qt::Key_Return, Qt::ShiftModifier);
        type(surface, u"line"_s);
    }
    ASSERT_EQ(surface.composerChrome().height(), 200);
    QuickActionPickerOverlayView& picker = surface.picker();
    const int chromeTop = surface.composerChrome().mapTo(&surface.root(), QPoint(0, 0)).y();
    // Six rows at full height must not fit above the chrome, or the picker would have no need to
    // shrink and the checks below would prove nothing.
    ASSERT_LT(chromeTop, QuickActionPickerOverlayView::heightForRows(6));
    EXPECT_EQ(picker.y(), picker.x()) << "as far from the top as from the sides";
    EXPECT_EQ(picker.geometry().bottom() + 1, chromeTop);
    // The rows may give up some of their usual 44 pixels, but they stay at 38 or more.
    for (const QuickActionRowView* row : picker.rows())
        EXPECT_GE(row->height(), 38) << "the six rows share the room";
    ::test::saveWidgetPicture(surface.root());
}

// One way of finishing a slash word and its outcome. Each row fills exactly one of `sent` and
// `chosenAction`; the empty one is checked as well, as no request or no selected action.
struct SlashCase {
    const char* name;
    QString typed;
    // Return, else a click on the send button.
    bool returnKey;
    // What was sent, or the quick action chosen instead.
    std::optional<QString> sent;
    std::optional<QString> chosenAction;
};

class SlashWords : public QuickActionPicking, public testing::WithParamInterface<SlashCase> { };

TEST_P(SlashWords, SendAsTypedWhenNothingMatches)
{
    const SlashCase& row = GetParam();
    // The answer is queued for every row, also for the one that only chooses an action and so
    // never asks for it.
    onResponses(answer({"Fine"}));
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    type(surface, row.typed);
    ASSERT_TRUE(surface.picker().isVisible());
    if (surface.picker().rows().isEmpty()) {
        ASSERT_NE(surface.picker().emptyLabel(), nullptr);
        EXPECT_EQ(surface.picker().emptyLabel()->text(), u"No matching quick actions"_s);
        // This is 44 less than the 100 pixels of a picker with two rows, so the message takes the
        // room of one row.
        EXPECT_EQ(surface.picker().height(), 56);
    }
    // Has to be read before the key or click, while the picker is still open. For "/tr" the button
    // is disabled, because Return would choose an action and send nothing.
    EXPECT_EQ(surface.sendButton().isEnabled(), row.sent.has_value()) << "the button sends what Return sends";
    if (row.returnKey)
        press(surface, Qt::Key_Return);
    else
        QTest::mouseClick(&surface.sendButton(), Qt::LeftButton);
    waitUntilIdle(*surface.viewModel);
    settle();
    EXPECT_FALSE(surface.picker().isVisible());
    // Both sides are optional ids, so an action chosen by mistake fails the rows that expect none.
    EXPECT_EQ(
        surface.state().selectedQuickAction ? std::optional(surface.state().selectedQuickAction->id) : std::nullopt,
        row.chosenAction);
    if (row.sent) {
        ASSERT_EQ(m_backend.requests().size(), 1);
        EXPECT_EQ(surface.state().session->messages.first().text, *row.sent);
        EXPECT_EQ(surface.composer().toPlainText(), QString());
    } else {
        EXPECT_TRUE(m_backend.requests().isEmpty());
    }
}

// The path question runs once with Return and once with the button, to show that both send the
// same text. "/tr" matches the translate action, so its Return chooses instead of sending.
INSTANTIATE_TEST_SUITE_P(Composer, SlashWords,
    testing::Values(SlashCase {"PathQuestionOnReturn", u"/etc/hosts is empty, why?"_s, true,
                        u"/etc/hosts is empty, why?"_s, std::nullopt},
        SlashCase {"PathQuestionWithTheSendButton", u"/etc/hosts is empty, why?"_s, false,
            u"/etc/hosts is empty, why?"_s, std::nullopt},
        SlashCase {"UnknownWordOnReturn", u"/xyz"_s, true, u"/xyz"_s, std::nullopt},
        SlashCase {"MatchingWordChoosesTheAction", u"/tr"_s, true, std::nullopt, u"translate"_s}),
    CaseName());

TEST_F(QuickActionPicking, ASlashAfterOtherTextOrOverAChosenActionOpensNothing)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    // Here the slash follows a letter, so it is plain text; in the second try only blanks come
    // before it.
    type(surface, u"a /tr"_s);
    EXPECT_FALSE(surface.picker().isVisible());
    surface.composer().clear();
    type(surface, u"  /tr"_s);
    EXPECT_TRUE(surface.picker().isVisible()) << "blanks before the slash do not matter";
    press(surface, Qt::Key_Return);
    ASSERT_TRUE(surface.state().selectedQuickAction);
    // With an action already chosen a new slash is ordinary text. Both the widget and the state
    // are checked, so neither can claim an open picker alone.
    type(surface, u"/"_s);
    EXPECT_FALSE(surface.picker().isVisible());
    EXPECT_FALSE(surface.state().isQuickActionPickerVisible);
}

TEST_F(QuickActionPicking, AClickOnARowChoosesItAsReturnWould)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::mainWindow);
    type(surface, u"/ please"_s);
    // The focus is taken away first, otherwise the last check would hold even if the choice left
    // the focus alone.
    surface.window->elsewhere->setFocus();
    QuickActionRowView* explain = surface.picker().rows().at(2);
    // Guards the index above: if the order of the actions changes, the test stops before it clicks
    // another row.
    ASSERT_EQ(explain->quickAction().id, u"explain"_s);
    QTest::mouseClick(explain, Qt::LeftButton);
    settle();
    EXPECT_FALSE(surface.picker().isVisible());
    EXPECT_EQ(surface.state().selectedQuickAction->id, u"explain"_s);
    EXPECT_EQ(surface.chip().label().text(), u"Explain \u00b7 text"_s);
    EXPECT_EQ(surface.composer().toPlainText(), u"please"_s);
    EXPECT_EQ(surface.window->focusWidget(), &surface.composer()) << "the choice returns the focus to the composer";
}

TEST_F(QuickActionPicking, TheChipNamesWhatTheActionWillWorkOn)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    // "tr" picks the action, and what follows it becomes the text to work on, without the blanks
    // around it: "some words".
    type(surface, u"/tr  some words  "_s);
    press(surface, Qt::Key_Return);
    EXPECT_EQ(surface.chip().label().text(), u"Translate \u00b7 text"_s);
    EXPECT_EQ(surface.composer().toPlainText(), u"some words"_s);
    EXPECT_EQ(surface.state().inputText, u"some words"_s);
    surface.composer().clear();
    settle();
    EXPECT_EQ(surface.composer().placeholder(), u"Add text to process"_s);

    // With the composer empty, the attachment becomes what the action works on, so the chip, the
    // placeholder and the send button all change.
    addImageAttachment(surface);
    EXPECT_EQ(surface.chip().label().text(), u"Translate \u00b7 attachments"_s);
    EXPECT_EQ(surface.composer().placeholder(), u"Add instructions, optional"_s);
    EXPECT_TRUE(surface.sendButton().isEnabled()) << "an action on attachments needs no text";

    QTest::mouseClick(&surface.chip().clearButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(surface.chip().isVisible());
    EXPECT_FALSE(surface.state().selectedQuickAction);
    EXPECT_EQ(surface.chip().label().text(), QString());
    EXPECT_TRUE(surface.composer().placeholder().startsWith(u"Ask anything"_s));
    EXPECT_EQ(surface.window->focusWidget(), &surface.composer());
}

TEST_F(QuickActionPicking, SendingWithAChosenActionWrapsTheTextAndClearsTheChip)
{
    onResponses(answer({"Bonjour"}));
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    type(surface, u"/translate hello"_s);
    EXPECT_FALSE(surface.sendButton().isEnabled()) << "nothing is sent while the picker is open";
    // The first Return only takes the choice, as the empty request list shows. Sending needs a
    // second step, the click below.
    press(surface, Qt::Key_Return);
    EXPECT_TRUE(surface.chip().isVisible());
    EXPECT_TRUE(m_backend.requests().isEmpty());
    QTest::mouseClick(&surface.sendButton(), Qt::LeftButton);
    waitUntilIdle(*surface.viewModel);
    settle();
    ASSERT_EQ(m_backend.requests().size(), 1);
    // The backend gets the text wrapped in the action's instructions, while the conversation keeps
    // the short form checked at the end, "Translate - hello".
    EXPECT_TRUE(requestBody(0).contains("Quick action: Translate"));
    EXPECT_FALSE(surface.chip().isVisible());
    EXPECT_EQ(surface.composerChrome().height(), 48);
    EXPECT_EQ(surface.state().session->messages.first().text, u"Translate - hello"_s);
}

// The picker's fill and the highlighted row follow a theme change without being rebuilt.
TEST_F(QuickActionPicking, ThePickerFollowsTheTheme)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    type(surface, u"/"_s);
    QuickActionPickerOverlayView& picker = surface.picker();
    const QuickActionRowView* highlighted = picker.rows().first();
    const QPoint fillPoint(picker.width() / 2, 3);
    // A point four pixels in from the left and bottom edges of the first row, inside its
    // highlight. Both points are worked out once and used for both themes, which relies on the
    // layout staying the same.
    const QPoint highlightPoint = highlighted->mapTo(&picker, QPoint(4, highlighted->height() - 4));
    const auto colours = [&] {
        const QImage image = ::test::renderWidget(picker);
        return std::pair(image.pixelColor(fillPoint), image.pixelColor(highlightPoint));
    };
    // The light colours have to be read before the theme changes, as the picker is repainted in
    // place.
    const auto [lightFill, lightHighlight] = colours();
    ::test::applyTheme(Theme::dark);
    const auto [darkFill, darkHighlight] = colours();
    const QColor darkWindow = ::test::palette(Theme::dark).color(QPalette::Window);
    EXPECT_NEAR(darkFill.red(), darkWindow.red(), 2);
    // 0.92 of 255 is 234.6, rounded to 235, so an alpha from 233 to 237 passes.
    EXPECT_NEAR(darkFill.alpha(), qRound(0.92 * 255), 2);
    EXPECT_LT(darkFill.lightness(), lightFill.lightness());
    EXPECT_GT(darkHighlight.lightness(), darkFill.lightness()) << "the highlight lightens a dark fill";
    EXPECT_LT(lightHighlight.lightness(), lightFill.lightness()) << "and darkens a light one";
}

} // namespace
} // namespace tarnwick::test
