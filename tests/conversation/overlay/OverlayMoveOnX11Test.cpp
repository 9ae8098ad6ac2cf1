// Moving the overlay by its background under a real window manager (openbox, started for these
// tests on the session's X server and stopped after them), driven by xdotool; its corners while a
// compositing manager (xcompmgr) starts and stops.
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "platform/x11/X11Connection.h"
#include "support/RunTask.h"
#include "support/Xdotool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

// A window manager holds the manager selection while it runs; the root window's
// _NET_SUPPORTING_WM_CHECK outlives the one a test before stopped.
bool windowManagerRuns()
{
    xcb_connection_t* connection = qtX11Connection();
    const xcb_atom_t selection = internAtom(connection, "WM_S0");
    const auto owner = ownedReply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// The window manager sets WM_STATE on a window once it manages it.
bool isManaged(const QWidget& window)
{
    xcb_connection_t* connection = qtX11Connection();
    const xcb_atom_t state = internAtom(connection, "WM_STATE");
    const auto reply = ownedReply(xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), state, XCB_ATOM_ANY, 0, 2),
        nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

class OverlayMoveOnX11 : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        windowManager = new QProcess;
        // Ended with this process even when it crashes, so no later test runs under it.
        windowManager->start(u"setpriv"_s, {u"--pdeathsig"_s, u"TERM"_s, u"openbox"_s, u"--sm-disable"_s});
        ASSERT_TRUE(windowManager->waitForStarted(5000)) << "openbox is missing";
        test::spinUntil(windowManagerRuns);
    }

    static void TearDownTestSuite()
    {
        windowManager->terminate();
        windowManager->waitForFinished(5000);
        delete windowManager;
        windowManager = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
        m_panel.setContent(*new OverlayBackgroundView);
        m_panel.setGeometry(200, 150, 390, 470);
        m_panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
        // Wherever the window manager put it, once it manages it (late on a loaded machine).
        test::spinUntil([this] { return isManaged(m_panel); });
        QTest::qWait(200);
        m_start = m_panel.pos();
    }

    void TearDown() override
    {
        // Ends a move the window manager may still be running.
        test::xdotool(u"click 1"_s);
    }

    // The pointer on the panel's empty background.
    QString background() const
    {
        // Relative to the window where the server has it, which the panel may learn late.
        const QPoint centre = m_panel.rect().center();
        return u"mousemove --window %1 %2 %3"_s.arg(m_panel.winId()).arg(centre.x()).arg(centre.y());
    }

    // Pointer steps that a window following it would follow, each seen by the panel and the
    // window manager before the next.
    void wander()
    {
        for (const char* step : {"mousemove_relative 40 30", "mousemove_relative 60 20", "mousemove_relative 30 50"}) {
            ASSERT_EQ(test::xdotool(QString::fromLatin1(step)), 0);
            QTest::qWait(200);
        }
    }

    static inline QProcess* windowManager = nullptr;
    TarnwickOverlayPanel m_panel;
    QPoint m_start;
};

TEST_F(OverlayMoveOnX11, AClickWithoutMotionNeverMovesThePanel)
{
    // Press and release with nothing between them, as a touchpad tap sends.
    ASSERT_EQ(test::xdotool(background() + u" sleep 0.1 mousedown 1 mouseup 1"_s), 0);
    QTest::qWait(200);
    wander();
    EXPECT_EQ(m_panel.pos(), m_start);
}

// Counts the presses and motions that reach a window.
class PointerEvents final : public QObject {
public:
    explicit PointerEvents(QWindow& window) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        moves += event->type() == QEvent::MouseMove ? 1 : 0;
        return false;
    }
    int presses = 0;
    int moves = 0;
};

TEST_F(OverlayMoveOnX11, ADragOnTheBackgroundMovesThePanel)
{
    PointerEvents seen(*m_panel.windowHandle());
    ASSERT_EQ(test::xdotool(background() + u" sleep 0.1 mousedown 1"_s), 0);
    // On a loaded machine the press and the first motion may reach the panel late: the move starts
    // only once both have.
    test::spinUntil([&seen] { return seen.presses > 0; });
    ASSERT_EQ(test::xdotool(u"mousemove_relative 5 5"_s), 0);
    test::spinUntil([&seen] { return seen.moves > 0; });
    QTest::qWait(200);
    wander();
    ASSERT_EQ(test::xdotool(u"mouseup 1"_s), 0);
    test::spinUntil([this] { return m_panel.pos() != m_start; });
    const QPoint moved = m_panel.pos();
    wander();
    EXPECT_EQ(m_panel.pos(), moved) << "it stops where the button came up";
}

// Whether the panel's top left corner pixel, outside its rounded shape, shows the grey window
// behind it rather than the panel or black.
bool cornerShowsBehind(const QWidget& panel)
{
    const QPoint corner = panel.mapToGlobal(QPoint(1, 1));
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, corner.x(), corner.y(), 1, 1).toImage();
    return !shown.isNull() && shown.pixelColor(0, 0) == QColor(Qt::darkGray);
}

TEST_F(OverlayMoveOnX11, FollowsACompositingManagerThatStartsAndStops)
{
    // A grey window behind the panel's corner.
    QWidget behind(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    QPalette grey;
    grey.setColor(QPalette::Window, Qt::darkGray);
    behind.setPalette(grey);
    behind.setAutoFillBackground(true);
    behind.setGeometry(QRect(m_panel.pos() - QPoint(40, 40), QSize(120, 120)));
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));
    m_panel.raise();
    ASSERT_FALSE(m_panel.isTranslucent());
    test::spinUntil([this] { return cornerShowsBehind(m_panel); });
    EXPECT_FALSE(m_panel.mask().isEmpty());

    QProcess compositor;
    compositor.start(u"setpriv"_s, {u"--pdeathsig"_s, u"TERM"_s, u"xcompmgr"_s});
    ASSERT_TRUE(compositor.waitForStarted(5000)) << "xcompmgr is missing";
    // Checked once a second while the panel shows.
    test::spinUntil([this] { return m_panel.isTranslucent(); });
    EXPECT_TRUE(m_panel.mask().isEmpty()) << "clear corners instead of a shape";
    test::spinUntil([this] { return cornerShowsBehind(m_panel); });

    compositor.terminate();
    ASSERT_TRUE(compositor.waitForFinished(5000));
    test::spinUntil([this] { return !m_panel.isTranslucent(); });
    EXPECT_FALSE(m_panel.mask().isEmpty()) << "shaped again";
    test::spinUntil([this] { return cornerShowsBehind(m_panel); });
}

} // namespace
} // namespace tarnwick
