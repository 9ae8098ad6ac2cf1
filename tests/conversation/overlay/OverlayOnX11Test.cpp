// The overlay's hover controls under a real pointer on the session's X server, while another window
// is active; the controls' time moves only when the test says so.
#include "conversation/chrome/ConversationChromeViews.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/overlay/ManualAnimationClock.h"
#include "conversation/overlay/OverlayControls.h"
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "support/Xdotool.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using Phase = OverlayControlsVisibility::Phase;

// Upper limit in milliseconds for waits in real time. A wait returns as soon as its condition
// holds, so a large value costs time only when a test fails.
constexpr int liveness = 10'000;
// Clear of both windows: the panel covers x 100 to 489 and y 100 to 569, the other window x 600 to
// 799 and y 100 to 219.
const QPoint outside(900, 750);
const QPoint inside(300, 400);

class OverlayOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // Away from both windows before they appear: an earlier test may have left it anywhere.
        QCursor::setPos(outside);
        auto* root = new OverlayBackgroundView;
        m_controls = new OverlayControls(
            *root, {[this] { ++m_closes; }, [this] { ++m_opens; }, [this] { ++m_newChats; }}, 1000ms, m_clock);
        m_panel.setContent(*root);
        m_panel.setGeometry(100, 100, 390, 470);
        m_other.setGeometry(600, 100, 200, 120);
        m_panel.show();
        m_other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_other));
        // Hover has to work while the panel is inactive, so the other window takes the activation
        // and the panel's state is checked before a test begins.
        m_other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_other));
        ASSERT_FALSE(m_panel.isActiveWindow());
        ASSERT_EQ(m_controls->visibility().phase(), Phase::hidden);
    }

    // Moves the pointer and waits until the controls have heard of it.
    void pointTo(QPoint global, Phase expected)
    {
        // The server reports the motion back as an event some time later, so the phase is polled.
        // The manual clock stands still meanwhile, so a fade that has begun cannot run on to its
        // end before the poll sees it.
        QCursor::setPos(global);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_controls->visibility().phase() == expected; }, liveness))
            << "phase " << static_cast<int>(m_controls->visibility().phase());
    }

    void enterAndShow()
    {
        pointTo(inside, Phase::fadingIn);
        m_clock->advance(180ms);
        ASSERT_EQ(m_controls->opacity(), 1.0);
    }

    // Waits for the pending hide rather than for a phase, because the phase stays shown throughout
    // the delay.
    void leave()
    {
        QCursor::setPos(outside);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_controls->visibility().isHidePending(); }, liveness));
    }

    std::shared_ptr<::test::ManualAnimationClock> m_clock = std::make_shared<::test::ManualAnimationClock>();
    int m_closes = 0;
    int m_opens = 0;
    int m_newChats = 0;
    TarnwickOverlayPanel m_panel;
    QWidget m_other;
    OverlayControls* m_controls = nullptr;
};

TEST_F(OverlayOnX11, LeavingAndComingBackWithinTheDelayNeverFades)
{
    enterAndShow();
    leave();
    m_clock->advance(900ms);
    EXPECT_EQ(m_controls->opacity(), 1.0);

    QCursor::setPos(inside);
    // The return has to be noticed before time moves on: 900 ms of the delay are used up, so the
    // first 100 ms step would otherwise reach its end and start the fade.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_controls->visibility().isHidePending(); }, liveness));
    // Steps of 100 ms are shorter than the 180 ms fade, so a fade could not begin and end unseen
    // between two checks.
    for (int step = 0; step < 30; ++step) {
        m_clock->advance(100ms);
        ASSERT_EQ(m_controls->visibility().phase(), Phase::shown) << "after " << (step + 1) * 100 << " ms";
        ASSERT_EQ(m_controls->opacity(), 1.0);
    }
}

TEST_F(OverlayOnX11, ComingBackDuringTheFadeOutEndsFullyVisible)
{
    enterAndShow();
    leave();
    m_clock->advance(1000ms);
    ASSERT_EQ(m_controls->visibility().phase(), Phase::fadingOut);
    m_clock->advance(90ms);
    const qreal faded = m_controls->opacity();
    EXPECT_GT(faded, 0.0);
    EXPECT_LT(faded, 1.0);

    // Waiting for the pointer takes real time only. The controls' clock does not move, so the
    // opacity can be compared exactly.
    pointTo(inside, Phase::fadingIn);
    EXPECT_EQ(m_controls->opacity(), faded) << "turns round from where it was";
    m_clock->advance(180ms);
    EXPECT_EQ(m_controls->visibility().phase(), Phase::shown);
    EXPECT_EQ(m_controls->opacity(), 1.0);
    m_clock->advance(5s);
    EXPECT_EQ(m_controls->opacity(), 1.0);
    EXPECT_TRUE(m_controls->bar().isVisible());
}

TEST_F(OverlayOnX11, AFirstClickOnAnInactiveOverlaysButtonActsAtOnce)
{
    FirstMouseButton& newChat = m_controls->newChatButton();
    QCursor::setPos(newChat.mapToGlobal(newChat.rect().center()));
    // A click goes to whatever lies under the pointer, so the button has to report the hover
    // before xdotool presses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return newChat.isHovered(); }, liveness));
    m_clock->advance(180ms);
    ASSERT_FALSE(m_panel.isActiveWindow());

    ASSERT_EQ(test::xdotool(QStringLiteral("click 1")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_newChats == 1; }, liveness));

    // The first click may have activated the panel. Handing the activation back makes the close
    // button face the same inactive window as the first one did.
    m_other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_other));
    FirstMouseButton& close = m_controls->closeButton();
    QCursor::setPos(close.mapToGlobal(close.rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return close.isHovered(); }, liveness));
    ASSERT_FALSE(m_panel.isActiveWindow());
    ASSERT_EQ(test::xdotool(QStringLiteral("click 1")), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_closes == 1; }, liveness));
    EXPECT_EQ(m_opens, 0);
}

} // namespace
} // namespace tarnwick
