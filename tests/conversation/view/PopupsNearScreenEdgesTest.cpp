// Every pop-up of a surface opened near each edge of the screen: the whole pop-up on the screen,
// above its button where it does not fit below.
#include "ConversationSurfaceFixture.h"
#include "conversation/attachments/AttachmentActionsMenu.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/quickactions/ConversationQuickActionViews.h"
#include "support/CaseName.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick::test {
namespace {

struct EdgeCase {
    const char* name;
    Qt::Edges edges;
};

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QRect globalRect(const QWidget& widget)
{
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

// Where a widget of `size` sits 2 pixels from the row's edges of the screen.
QPoint nearEdges(Qt::Edges edges, QSize size)
{
    const QRect area = available();
    return {edges & Qt::LeftEdge ? area.left() + 2 : area.right() - 1 - size.width(),
        edges & Qt::TopEdge ? area.top() + 2 : area.bottom() - 1 - size.height()};
}

// Moves `window` so that `anchor`, a widget inside it, sits near the row's edges.
void moveAnchorNear(QWidget& window, const QWidget& anchor, Qt::Edges edges)
{
    window.move(window.pos() + nearEdges(edges, anchor.size()) - anchor.mapToGlobal(QPoint(0, 0)));
    QCoreApplication::processEvents();
}

QMenu* shownMenu(const QWidget& owner, const QString& name)
{
    for (QMenu* menu : owner.findChildren<QMenu*>(name)) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

// The pop-up lies on the screen, above the button when the button is at the bottom; at the top,
// `belowPart` (the pop-up, or the item lined up under the button) is below the button.
void expectOnScreen(const QRect& popup, const QRect& button, Qt::Edges edges, const QRect& belowPart)
{
    EXPECT_TRUE(available().contains(popup))
        << popup.x() << "," << popup.y() << " " << popup.width() << "x" << popup.height();
    if (edges & Qt::BottomEdge)
        EXPECT_LT(popup.bottom(), button.top()) << "above the button";
    else
        EXPECT_GT(belowPart.top(), button.bottom()) << "below the button";
}

class PopupsNearScreenEdges : public ConversationSurfaceFixture, public testing::WithParamInterface<EdgeCase> { };

TEST_P(PopupsNearScreenEdges, TheModelMenuOpensWholeOnTheScreen)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    FirstMouseButton& button = surface.modelPickerButton();
    moveAnchorNear(*surface.window, button, GetParam().edges);
    QTest::mouseClick(&button, Qt::LeftButton);
    const QMenu* menu = shownMenu(button, u"sessionModelMenu"_s);
    ASSERT_NE(menu, nullptr);
    QAction* current = menu->actions().at(1);
    ASSERT_TRUE(current->isChecked());
    const QRect currentItem(menu->mapToGlobal(menu->actionGeometry(current).topLeft()), QSize(1, 1));
    expectOnScreen(menu->geometry(), globalRect(button), GetParam().edges, currentItem);
}

TEST_P(PopupsNearScreenEdges, TheAttachmentMenuOpensWholeOnTheScreen)
{
    QWidget button;
    button.resize(28, 28);
    button.move(nearEdges(GetParam().edges, button.size()));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    AttachmentActionsMenu menu(true, &button);
    menu.popUpBelow(button);
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }));
    expectOnScreen(menu.geometry(), globalRect(button), GetParam().edges, menu.geometry());
}

TEST_P(PopupsNearScreenEdges, TheQuickActionPickerStaysInsideTheSurfaceOnTheScreen)
{
    const Surface surface = makeSurface(ConversationSurfaceStyle::overlay);
    surface.window->move(nearEdges(GetParam().edges, surface.window->frameGeometry().size()));
    type(surface, u"/"_s);
    const QuickActionPickerOverlayView& picker = surface.picker();
    ASSERT_TRUE(picker.isVisible());
    const QRect shown = globalRect(picker);
    EXPECT_TRUE(available().contains(shown)) << shown.x() << "," << shown.y();
    EXPECT_TRUE(globalRect(surface.root()).contains(shown));
}

INSTANTIATE_TEST_SUITE_P(Edges, PopupsNearScreenEdges,
    testing::Values(EdgeCase {"TopLeft", Qt::TopEdge | Qt::LeftEdge},
        EdgeCase {"TopRight", Qt::TopEdge | Qt::RightEdge}, EdgeCase {"BottomLeft", Qt::BottomEdge | Qt::LeftEdge},
        EdgeCase {"BottomRight", Qt::BottomEdge | Qt::RightEdge}),
    CaseName());

} // namespace
} // namespace tarnwick::test
