/*
 * Checks the main window's frame, its toolbar and the ways it closes, with a bare composer as its
 * content. SetUp() shows the window, waits until it is active and gives the composer the focus, so
 * key presses start there and reach the window only if the composer leaves them. The window
 * reports back through two callbacks that raise counters, and the tests read those counters to
 * tell a close or a screenshot request from a key that was passed on.
 */
#include "conversation/window/TarnwickMainWindow.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/PlainText.h"
#include "support/KeyChords.h"
#include "support/QtPrinters.h"

#include <QKeyEvent>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// X11's Caps Lock bit in a key event's native state.
constexpr quint32 capsLockState = 0x2;

// A main window holding a composer, shown and active on the offscreen platform.
class TarnwickMainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // setCentralWidget() hands the composer to the window, which deletes it; the member is
        // only a pointer for the tests.
        m_composer = new ComposerTextView;
        m_window.setCentralWidget(m_composer);
        m_window.onWillClose = [this] { ++m_closes; };
        m_window.onAddScreenshot = [this] { ++m_screenshots; };
        m_window.setGeometry(100, 100, 500, 560);
        m_window.show();
        m_window.activateWindow();
        // An ASSERT that fails in SetUp() keeps the test body from running, so no test sends keys
        // to an inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_composer->setFocus();
    }

    void pressCtrlW(quint32 nativeModifiers)
    {
        // Built by hand because the native modifiers have to be set. The text is the control
        // character of Ctrl+W: W is the 23rd letter, 0x17.
        QKeyEvent press(
            QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, 0, 0, nativeModifiers, QStringLiteral("\x17"));
        QCoreApplication::sendEvent(m_composer, &press);
    }

    TarnwickMainWindow m_window;
    ComposerTextView* m_composer = nullptr;
    int m_closes = 0;
    int m_screenshots = 0;
};

TEST_F(TarnwickMainWindowTest, IsATitledResizableWindowOfAtLeast360By420)
{
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(m_window.minimumSize(), QSize(360, 420));
    // The mask keeps only the window type, so other flags do not disturb the comparison.
    EXPECT_EQ(m_window.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_FALSE(m_window.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(TarnwickMainWindowTest, ToolbarHoldsOnlyTheCameraButtonAtItsTrailingEnd)
{
    const QToolBar& toolbar = m_window.toolbar();
    EXPECT_FALSE(toolbar.isMovable());
    EXPECT_FALSE(toolbar.isFloatable());
    EXPECT_EQ(toolbar.contextMenuPolicy(), Qt::PreventContextMenu);
    EXPECT_EQ(m_window.createPopupMenu(), nullptr) << "nothing to hide or customise";
    EXPECT_EQ(toolbar.actions().size(), 2) << "a flexible space, then the camera";

    const FirstMouseButton& camera = m_window.addScreenshotButton();
    EXPECT_EQ(camera.size(), QSize(28, 28));
    EXPECT_EQ(camera.symbol(), ConversationSymbol::cameraViewfinder);
    EXPECT_EQ(camera.toolTip(), plainToolTip(QStringLiteral("Add Screenshot")));
    EXPECT_EQ(camera.accessibleName(), QStringLiteral("Add Screenshot"));
    EXPECT_EQ(camera.accessibleDescription(), QStringLiteral("Capture another screenshot for this conversation."));
    const int trailingGap = toolbar.width() - camera.geometry().right();
    EXPECT_GT(trailingGap, 0);
    EXPECT_LT(trailingGap, 16) << "at the trailing end";
    const QRect cameraInWindow(camera.mapTo(&m_window, QPoint(0, 0)), camera.size());
    // Counts the columns right of the button. In a window 500 wide whose button ends at column
    // 487, that is 499 - 487 = 12.
    EXPECT_EQ(m_window.width() - 1 - cameraInWindow.right(), TarnwickMainWindow::addScreenshotTrailingInset)
        << "as far from the edge as the composer";

    QTest::mouseClick(&m_window.addScreenshotButton(), Qt::LeftButton);
    EXPECT_EQ(m_screenshots, 1);
}

TEST_F(TarnwickMainWindowTest, CtrlWClosesTheWindow)
{
    test::pressChord(*m_composer, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(m_closes, 1);
    EXPECT_FALSE(m_window.isVisible());
}

TEST_F(TarnwickMainWindowTest, CtrlWWithCapsLockAndCtrlShiftWArePassedOn)
{
    pressCtrlW(capsLockState);
    test::pressChord(*m_composer, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    test::pressChord(*m_composer, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(m_closes, 0);
    EXPECT_TRUE(m_window.isVisible());
    // The same event without the Caps Lock bit does close the window, so that bit alone made the
    // difference above.
    pressCtrlW(0);
    EXPECT_EQ(m_closes, 1);
}

TEST_F(TarnwickMainWindowTest, EditingShortcutsComeBeforeCtrlW)
{
    // Ctrl+Z needs something to undo; one press takes back the whole word, and the window stays
    // open.
    QTest::keyClicks(m_composer, QStringLiteral("draft"));
    test::pressChord(*m_composer, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_composer->toPlainText(), QString());
    EXPECT_EQ(m_closes, 0);
}

TEST_F(TarnwickMainWindowTest, ClosingByTheWindowManagerEndsTheSameWay)
{
    // close() sends the window the same close event as a request from the window manager, and the
    // callback must run once here too.
    m_window.close();
    EXPECT_EQ(m_closes, 1);
}

} // namespace
} // namespace tarnwick
