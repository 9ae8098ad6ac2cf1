/*
 * Tests the picker for quick actions through the calls a surface makes for typing, arrow keys and
 * Return. A query sets the filtered list, the arrows move the highlight inside it, and Return
 * takes the highlighted action and resets the picker. The boolean and optional results tell the
 * surface whether a key was used, so the tests check them together with the state.
 */
#include "ChatViewModelFixture.h"

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

// A one-letter query that leaves exactly `count` actions.
QString queryLeaving(qsizetype count)
{
    // Searching for a fitting letter keeps the tests independent of how the actions are worded.
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
        const QString query(QChar {letter});
        if (QuickAction::filtered(query).size() == count)
            return query;
    }
    // An empty query is valid and shows the full list, so callers must check for this result
    // before using it.
    return {};
}

class ChatViewModelQuickActions : public ChatViewModelFixture { };

TEST_F(ChatViewModelQuickActions, TheHighlightIsClampedToTheFilteredListAndKeptWhileItFits)
{
    const QString twoLeft = queryLeaving(2);
    const QString fiveLeft = queryLeaving(5);
    ASSERT_FALSE(twoLeft.isEmpty());
    ASSERT_FALSE(fiveLeft.isEmpty());
    auto viewModel = makeViewModel();

    viewModel->showQuickActionPicker(QString());
    EXPECT_TRUE(viewModel->state().isQuickActionPickerVisible);
    for (int step = 0; step < 3; ++step)
        EXPECT_TRUE(viewModel->moveHighlightedQuickActionSelection(1));
    EXPECT_EQ(viewModel->state().highlightedQuickActionIndex, 3);

    viewModel->showQuickActionPicker(fiveLeft);
    // Index 3 still fits a list of five, whose last index is 4, so narrowing the list leaves it
    // alone.
    EXPECT_EQ(viewModel->state().highlightedQuickActionIndex, 3);
    viewModel->showQuickActionPicker(twoLeft);
    EXPECT_EQ(viewModel->state().quickActionQuery, twoLeft);
    // With two actions left the last index is 1, and the highlight moves from 3 down to it.
    EXPECT_EQ(viewModel->state().highlightedQuickActionIndex, 1);
}

TEST_F(ChatViewModelQuickActions, ArrowsWrapAroundTheList)
{
    auto viewModel = makeViewModel();
    viewModel->showQuickActionPicker(QString());
    EXPECT_TRUE(viewModel->moveHighlightedQuickActionSelection(-1));
    // One step back from 0 lands on the last entry, so the unfiltered list has six actions; one
    // step forward returns to 0.
    EXPECT_EQ(viewModel->state().highlightedQuickActionIndex, 5);
    EXPECT_TRUE(viewModel->moveHighlightedQuickActionSelection(1));
    EXPECT_EQ(viewModel->state().highlightedQuickActionIndex, 0);
}

TEST_F(ChatViewModelQuickActions, KeysAreNotUsedWithoutAVisibleNonEmptyList)
{
    auto viewModel = makeViewModel();
    EXPECT_FALSE(viewModel->moveHighlightedQuickActionSelection(1));
    EXPECT_FALSE(viewModel->selectHighlightedQuickAction());

    viewModel->showQuickActionPicker(u"nothing matches this"_s);
    // Counted after the picker has opened on an empty list, so that the rejected keys can be shown
    // to publish nothing.
    const qsizetype published = m_recorder.count();
    // The index is 0 for an empty list too, so it does not prove that there is an action to
    // choose.
    EXPECT_EQ(viewModel->state().highlightedQuickActionIndex, 0);
    EXPECT_FALSE(viewModel->moveHighlightedQuickActionSelection(1));
    EXPECT_FALSE(viewModel->selectHighlightedQuickAction());
    EXPECT_EQ(m_recorder.count(), published);
    EXPECT_FALSE(viewModel->state().selectedQuickAction);
}

TEST_F(ChatViewModelQuickActions, ReturnChoosesTheHighlightedActionAndClosesThePicker)
{
    auto viewModel = makeViewModel();
    viewModel->showQuickActionPicker(QString());
    viewModel->moveHighlightedQuickActionSelection(2);

    const std::optional<QuickAction> chosen = viewModel->selectHighlightedQuickAction();
    // The action is returned as well as stored, although choosing it has already reset the query
    // and the highlight.
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QuickAction::all().at(2));
    EXPECT_EQ(viewModel->state().selectedQuickAction, chosen);
    EXPECT_FALSE(viewModel->state().isQuickActionPickerVisible);
    EXPECT_TRUE(viewModel->state().quickActionQuery.isEmpty());
    EXPECT_EQ(viewModel->state().highlightedQuickActionIndex, 0);

    // While an action is chosen a new slash command does not open the picker.
    viewModel->showQuickActionPicker(u"sum"_s);
    EXPECT_FALSE(viewModel->state().isQuickActionPickerVisible);
    EXPECT_TRUE(viewModel->state().quickActionQuery.isEmpty());

    viewModel->setSelectedQuickAction(std::nullopt);
    EXPECT_FALSE(viewModel->state().selectedQuickAction);
}

} // namespace
} // namespace tarnwick::test
