/*
 * Tests the overlay's window on the offscreen platform: its flags and rounded mask, the keys it
 * takes from a focused composer, dragging and resizing with the mouse, and its visibility
 * callback. The fixture connects the panel's callbacks to counters and a list, so most outcomes
 * are read from those or from the panel's geometry. Keys are sent to the composer and reach the
 * panel only if the composer leaves them. Mouse events enter through the native window at global
 * positions.
 */
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/placement/GeometryPrinters.h"
#include "conversation/text/ComposerTextView.h"
#include "support/KeyChords.h"
#include "support/QtPrinters.h"
#include "support/WidgetPictures.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// A panel holding a composer, shown and active on the offscreen platform.
class TarnwickOverlayPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        // The stretch pushes the composer to the bottom and leaves empty background above it,
        // where the move tests press.
        layout->addStretch();
        m_composer = new ComposerTextView;
        layout->addWidget(m_composer);
        m_panel.setContent(*content);
        m_panel.onEscape = [this] { ++m_escapes; };
        m_panel.onOpenInMainWindow = [this] { ++m_opens; };
        m_panel.onNewChat = [this] { ++m_newChats; };
        // Stores the state found at the time of the call, so the callback has to run after the
        // visibility has changed for the list to be right.
        m_panel.onVisibilityChanged = [this] { m_visibility.append(m_panel.isVisible()); };
        m_panel.setGeometry(200, 150, 390, 470);
        m_panel.show();
        m_panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_panel));
        // Needs the active window from the step above; press() checks that the focus is still
        // here.
        m_composer->setFocus();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_EQ(m_panel.focusWidget(), m_composer);
        test::pressChord(*m_composer, key, modifiers);
    }

    // Mouse events at global positions, wherever the window has moved meanwhile.
    void mouse(QEvent::Type type, QPoint global)
    {
        QWindow* window = m_panel.windowHandle();
        // Worked out anew for each event, because the panel moves under the pointer during a drag.
        // A local position kept from the press would stand for another global point after the
        // first move.
        const QPoint local = window->mapFromGlobal(global);
        if (type == QEvent::MouseButtonPress)
            QTest::mousePress(window, Qt::LeftButton, {}, local);
        else if (type == QEvent::MouseMove)
            QTest::mouseMove(window, local);
        else
            QTest::mouseRelease(window, Qt::LeftButton, {}, local);
    }

    TarnwickOverlayPanel m_panel;
    ComposerTextView* m_composer = nullptr;
    int m_escapes = 0;
    int m_opens = 0;
    int m_newChats = 0;
    QList<bool> m_visibility;
};

TEST_F(TarnwickOverlayPanelTest, IsAFramelessToolWindowAboveOthers)
{
    const Qt::WindowFlags flags = m_panel.windowFlags();
    // The window type is a value of several bits, some shared with other types, so it is masked
    // and compared as a whole instead of being tested like the hints.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "no taskbar entry";
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(m_panel.minimumSize(), QSize(320, 360));
    EXPECT_EQ(m_panel.windowTitle(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(TarnwickOverlayPanel().size(), QSize(390, 470));
}

TEST_F(TarnwickOverlayPanelTest, WithoutACompositorItIsShapedByARoundedMask)
{
    ASSERT_FALSE(m_panel.isTranslucent());
    const QRegion mask = m_panel.mask();
    // The centre, then two points on the top and left edges past the curve. Of the two points that
    // must be cut, (388, 468) lies one pixel in from the bottom right corner at (389, 469).
    EXPECT_TRUE(mask.contains(QPoint(195, 235)));
    EXPECT_TRUE(mask.contains(QPoint(20, 1)));
    EXPECT_TRUE(mask.contains(QPoint(1, 20)));
    EXPECT_FALSE(mask.contains(QPoint(1, 1))) << "the rounded corner";
    EXPECT_FALSE(mask.contains(QPoint(388, 468)));

    // x = 480 lies beyond the old width of 390, so this holds only if the mask was rebuilt after
    // the resize.
    m_panel.resize(500, 400);
    EXPECT_TRUE(m_panel.mask().contains(QPoint(480, 200))) << "the mask follows the size";
    EXPECT_FALSE(m_panel.mask().contains(QPoint(498, 398)));
}

TEST(TarnwickOverlayPanel, TheMaskCutsTheCornerWhereTheBackgroundFillEnds)
{
    TarnwickOverlayPanel panel;
    auto* background = new OverlayBackgroundView;
    panel.setContent(*background);
    panel.resize(390, 470);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_FALSE(panel.isTranslucent());
    // Renders the background alone, so that alpha shows its own fill. The same x and y are used
    // for picture and mask, which needs the background to start at the panel's origin.
    const QImage fill = test::renderWidget(*background);
    const QRegion mask = panel.mask();
    // Across the top-left corner: what the mask keeps the fill covers, and what it cuts the fill
    // leaves at most half covered (its antialiased edge).
    const int span = 2 * static_cast<int>(ConversationChrome::overlayCornerRadius);
    for (int y = 0; y < span; ++y) {
        for (int x = 0; x < span; ++x) {
            const int alpha = fill.pixelColor(x, y).alpha();
            // Edge pixels with an alpha from 1 to 191 pass on either side of the mask. Only an
            // empty pixel inside it, or one of 192 and more outside it, fails.
            if (mask.contains(QPoint(x, y)))
                EXPECT_GT(alpha, 0) << "unfilled inside the mask at " << x << "," << y;
            else
                EXPECT_LT(alpha, 192) << "filled outside the mask at " << x << "," << y;
        }
    }
}

TEST_F(TarnwickOverlayPanelTest, EscapeThatTheComposerLeavesAsksThePanelToGo)
{
    press(Qt::Key_Escape);
    EXPECT_EQ(m_escapes, 1);
    press(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(m_escapes, 2) << "whatever the modifiers";
}

TEST_F(TarnwickOverlayPanelTest, CtrlOAndCtrlNReachTheirCallbacksFromTheComposer)
{
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_opens, 1);
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(m_newChats, 1);
    // Control has to be the only modifier: with Shift or Alt added, or Alt in its place, the
    // counters stay as they are.
    press(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_O, Qt::AltModifier);
    press(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(m_opens, 1);
    EXPECT_EQ(m_newChats, 1);
    EXPECT_EQ(m_escapes, 0);

    m_panel.onOpenInMainWindow = nullptr;
    // Emptied first, so that anything the key might insert would show up in the comparison.
    m_composer->setText({});
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_composer->toPlainText(), QString()) << "taken even without a callback";
}

TEST_F(TarnwickOverlayPanelTest, EditingShortcutsComeFirst)
{
    m_composer->setText(QStringLiteral("draft"));
    // The panel handles some Control chords itself, so these check that select all, cut and undo
    // still reach the composer.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m_composer->textCursor().selectedText(), QStringLiteral("draft"));
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(m_composer->toPlainText(), QString());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_composer->toPlainText(), QStringLiteral("draft"));
}

TEST_F(TarnwickOverlayPanelTest, MovesWithItsBackgroundWhereTheWindowManagerDoesNot)
{
    // Global (395, 250) is local (195, 100), on the background and far from the edges. Moving by
    // (40, -30) takes the panel from (200, 150) to (240, 120). The next point is (60, 30) from the
    // press, which gives (260, 180): the offset counts from the press, not from the last step.
    mouse(QEvent::MouseButtonPress, {395, 250});
    mouse(QEvent::MouseMove, {435, 220});
    EXPECT_EQ(m_panel.pos(), QPoint(240, 120));
    mouse(QEvent::MouseMove, {455, 280});
    mouse(QEvent::MouseButtonRelease, {455, 280});
    EXPECT_EQ(m_panel.geometry(), QRect(260, 180, 390, 470));
    mouse(QEvent::MouseMove, {600, 600});
    EXPECT_EQ(m_panel.geometry(), QRect(260, 180, 390, 470)) << "the move ended with the release";
}

TEST_F(TarnwickOverlayPanelTest, AClickOnItsBackgroundWithoutMotionLeavesItWhereItIs)
{
    mouse(QEvent::MouseButtonPress, {395, 250});
    mouse(QEvent::MouseButtonRelease, {395, 250});
    // The release has ended the press, so this later motion must not be taken for a drag.
    mouse(QEvent::MouseMove, {500, 400});
    EXPECT_EQ(m_panel.geometry(), QRect(200, 150, 390, 470));
}

TEST_F(TarnwickOverlayPanelTest, ResizesFromItsEdges)
{
    // One pixel in from the bottom right corner, so both sides follow: a drag by (30, 20) turns
    // 390 by 470 into 420 by 490.
    mouse(QEvent::MouseButtonPress, {588, 618});
    mouse(QEvent::MouseMove, {618, 638});
    mouse(QEvent::MouseButtonRelease, {618, 638});
    EXPECT_EQ(m_panel.geometry(), QRect(200, 150, 420, 490));

    // Two pixels in from the left edge. A drag by 298 would leave a width of 122, so the minimum
    // of 320 applies. The right edge stays at 200 + 420 = 620, which puts the left one at 620 -
    // 320 = 300.
    mouse(QEvent::MouseButtonPress, {202, 350});
    mouse(QEvent::MouseMove, {500, 350});
    mouse(QEvent::MouseButtonRelease, {500, 350});
    EXPECT_EQ(m_panel.geometry(), QRect(300, 150, 320, 490)) << "no narrower than the minimum";
}

TEST_F(TarnwickOverlayPanelTest, ReportsBeingShownAndHidden)
{
    // The callback was already set when SetUp showed the panel, so earlier entries are dropped
    // first.
    m_visibility.clear();
    m_panel.hide();
    m_panel.show();
    EXPECT_EQ(m_visibility, (QList<bool> {false, true}));
}

} // namespace
} // namespace tarnwick
