/*
 * Drives the session model menu from the button that opens it to the conversation state it
 * changes. Most tests build a surface, click the button and work on the actions of the menu that
 * appears, each action carrying the raw value of its model as data. Triggering an action changes
 * the model of the session in the view model, and the button's symbol and description follow once
 * settle() has run the queued renders. While an answer is streaming the actions are disabled, even
 * in a menu that was already open.
 */
#include "ConversationSurfaceFixture.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/modelpicker/SessionModelMenu.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/PlainText.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

class ModelPicking : public ConversationSurfaceFixture {
protected:
    // Clicks the button and returns the menu that is now visible, or null when none opened. The
    // menu is found among the button's children, so the caller does not own it and should not use
    // it once it has been closed.
    static QMenu* openMenu(const Surface& surface)
    {
        QTest::mouseClick(&surface.modelPickerButton(), Qt::LeftButton);
        // A menu closed before goes on a later turn and may still be there.
        for (QMenu* menu : surface.modelPickerButton().findChildren<QMenu*>(u"sessionModelMenu"_s)) {
            if (menu->isVisible())
                return menu;
        }
        return nullptr;
    }
};

TEST_F(ModelPicking, TheButtonShowsTheConversationsModel)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    const FirstMouseButton& button = surface.modelPickerButton();
    EXPECT_EQ(button.accessibleName(), u"Session model"_s);
    EXPECT_EQ(button.symbol(), ConversationSymbol::sparkles);
    EXPECT_EQ(button.toolTip(), plainToolTip(u"Best for complicated questions."_s));
    EXPECT_EQ(button.accessibleDescription(), u"GPT-5.5. Best for complicated questions."_s);
    EXPECT_EQ(button.tint(), ChromeColour(SemanticColour::secondaryLabel));
    EXPECT_EQ(button.size(), QSize(28, 28));
}

TEST_F(ModelPicking, TheMenuMarksTheModelAndOpensWithItUnderTheButton)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::mainWindow);
    QMenu* menu = openMenu(surface);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    // The indexes 0 and 1 used below rely on this count, so a mismatch ends the test here.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), u"GPT-5.4 Mini"_s);
    EXPECT_EQ(items.at(0)->data().toString(), u"gpt-5.4-mini"_s);
    EXPECT_FALSE(items.at(0)->isChecked());
    EXPECT_EQ(items.at(1)->text(), u"GPT-5.5"_s);
    EXPECT_EQ(items.at(1)->data().toString(), u"gpt-5.5"_s);
    EXPECT_TRUE(items.at(1)->isChecked());
    EXPECT_TRUE(items.at(0)->isEnabled() && items.at(1)->isEnabled());
    EXPECT_EQ(items.at(0)->toolTip(), plainToolTip(u"Faster and cheaper for everyday questions."_s));
    const FirstMouseButton& button = surface.modelPickerButton();
    // The menu is lined up by its current item, not by its own top edge. For a button 28 pixels
    // high, the top of the second item lies 30 pixels below the top of the button, and the first
    // item comes above that.
    const QPoint placed = menu->mapToGlobal(menu->actionGeometry(items.at(1)).topLeft());
    EXPECT_EQ(placed, button.mapToGlobal(QPoint(0, button.height() + 2))) << "the current item sits under the button";
    const QImage drawn = ::test::renderWidget(*menu);
    const auto marked = [&drawn, menu](QAction* item) {
        QRect trailing = menu->actionGeometry(item);
        // setLeft() keeps the right edge, so the strip is the last 25 columns of the item. In the
        // light theme a pixel there darker than 128 is taken for the check mark, which is why the
        // picture is drawn before an item is highlighted and before the theme turns dark.
        trailing.setLeft(trailing.right() - 24);
        for (int y = trailing.top(); y <= trailing.bottom(); ++y) {
            for (int x = trailing.left(); x <= trailing.right(); ++x) {
                if (drawn.pixelColor(x, y).lightness() < 128)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(marked(items.at(1))) << "a check mark after the current model";
    const QRect first = menu->actionGeometry(items.at(0));
    EXPECT_GE(first.left(), 4) << "a highlight keeps off the menu's frame";
    EXPECT_GE(first.top(), 4);
    // QRect::right() is the last column inside the rectangle. In a menu 100 pixels wide the item
    // may reach column 95, which leaves columns 96 to 99 free, four as on the left.
    EXPECT_LE(first.right(), menu->width() - 5);
    EXPECT_FALSE(marked(items.at(0)));

    menu->setActiveAction(items.at(0));
    ::test::saveWidgetPicture(*menu, u"light"_s);
    menu->close();

    ::test::applyTheme(::test::Theme::dark);
    QMenu* dark = openMenu(surface);
    ASSERT_NE(dark, nullptr);
    dark->setActiveAction(dark->actions().at(0));
    ::test::saveWidgetPicture(*dark, u"dark"_s);
    dark->close();
}

TEST_F(ModelPicking, ChoosingAModelChangesTheConversationAndRefocusesTheComposer)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    QMenu* menu = openMenu(surface);
    ASSERT_NE(menu, nullptr);
    menu->actions().at(0)->trigger();
    settle();
    EXPECT_EQ(surface.state().session->model, TarnwickModel::gpt54Mini);
    EXPECT_EQ(surface.modelPickerButton().symbol(), ConversationSymbol::boltFill);
    EXPECT_EQ(surface.modelPickerButton().accessibleDescription(),
        u"GPT-5.4 Mini. Faster and cheaper for everyday questions."_s);
    // Asks the window for its own focus child, so the check does not depend on which window is
    // active.
    EXPECT_EQ(surface.window->focusWidget(), &surface.composer());
    EXPECT_EQ(m_settingsStore.load().defaultModel, TarnwickModel::gpt55) << "the default model stays";
}

TEST_F(ModelPicking, AnItemOfNoModelChangesNothing)
{
    QAction stray(u"Stray"_s);
    stray.setData(u"gpt-4"_s);
    EXPECT_EQ(sessionModelOfItem(stray), std::nullopt);
    // This is the visible text of an item whose raw value is "gpt-5.5"; the two differ only in
    // case, and that is enough to find no model.
    stray.setData(u"GPT-5.5"_s);
    EXPECT_EQ(sessionModelOfItem(stray), std::nullopt) << "raw values compare exactly";
}

TEST_F(ModelPicking, AnOpenMenuIsDisabledWhenAnAnswerStarts)
{
    // The held answer has to be set up before the question is sent, as the send further down
    // starts the request at once.
    onHeldAnswer();
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    type(surface, u"question"_s);
    QMenu* menu = openMenu(surface);
    ASSERT_NE(menu, nullptr);
    // Sending through the view model needs neither a key nor a click, so the menu stays open while
    // the answer starts.
    surface.viewModel->sendCurrentInput();
    spinUntil([this] { return m_backend.reachedHold(0, "end"); });
    settle();
    for (const QAction* item : menu->actions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    // Triggering the disabled item must leave the session on the model it had.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(surface.state().session->model, TarnwickModel::gpt55);
    menu->close();
    // The answer cannot complete before this release, so waiting for idle first would not succeed.
    m_backend.release("end");
    waitUntilIdle(*surface.viewModel);
}

} // namespace
} // namespace tarnwick::test
