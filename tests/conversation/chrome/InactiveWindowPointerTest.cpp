/*
 * Checks that an overlay reacts to the pointer while another window has the focus: hover is
 * reported and the first click acts. The real cursor is moved and a real click is made through the
 * window system, so events arrive by the same path as in use. The fixture first brings both
 * windows into a known state and empties its records; each test then moves the pointer and waits
 * for the resulting reports before the next step.
 */
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"

#include <QCursor>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tarnwick {
namespace {

// An upper limit for each wait, not a delay: the waits end as soon as their condition holds.
constexpr std::chrono::milliseconds liveness {10'000};

// Runs xdotool with the arguments; true when it finished with success.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(static_cast<int>(liveness.count()))) {
        // A process that is still running is killed and waited for, so that the QProcess is not
        // destroyed with a live child.
        process.kill();
        process.waitForFinished();
        return false;
    }
    // The exit code means something only after a normal exit, so both are checked.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An overlay root with one button, and another window that holds the focus.
class InactiveOverlayOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        m_surface.setGeometry(100, 100, 200, 120);
        m_button = new FirstMouseButton(&m_surface);
        m_button->setSymbol(ConversationSymbol::squareAndPencil, 14);
        m_button->setGeometry(80, 40, 28, 28);
        // Whether the window is inactive is recorded at the moment of each report, because
        // checking after the test could miss an activation in between.
        m_button->onHoverChanged = [this](FirstMouseButton& button, bool inside) {
            EXPECT_EQ(&button, m_button);
            m_hover.push_back(inside);
            m_hoverWhileInactive.push_back(!m_surface.isActiveWindow());
        };
        m_surface.onHoverChanged = [this](bool inside) {
            m_rootHover.push_back(inside);
            m_rootHoverWhileInactive.push_back(!m_surface.isActiveWindow());
        };
        m_other.setGeometry(600, 100, 200, 120);
        // Away from both windows before they appear: an earlier test may have left it over the button.
        QCursor::setPos(700, 400);
        m_surface.show();
        m_other.show();
        // Both windows must be on screen before the other one is activated, otherwise the focus
        // could still move when the overlay appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_surface));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_other));
        m_other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_other));
        ASSERT_FALSE(m_surface.isActiveWindow());
        ASSERT_FALSE(m_button->isHovered());
        // Showing and activating windows can produce hover reports of their own, so the records
        // start empty here.
        m_hover.clear();
        m_hoverWhileInactive.clear();
        m_rootHover.clear();
        m_rootHoverWhileInactive.clear();
    }

    QPoint buttonCentre() const { return m_button->mapToGlobal(m_button->rect().center()); }

    OverlayBackgroundView m_surface;
    QWidget m_other;
    FirstMouseButton* m_button = nullptr;
    std::vector<bool> m_hover;
    std::vector<bool> m_hoverWhileInactive;
    std::vector<bool> m_rootHover;
    std::vector<bool> m_rootHoverWhileInactive;
};

TEST_F(InactiveOverlayOnX11, ReportsHoverInAnInactiveWindow)
{
    QCursor::setPos(buttonCentre());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_button->isHovered(); }, static_cast<int>(liveness.count())));
    QCursor::setPos(700, 400);
    // Waits for at least two reports and then compares the whole list, so an extra enter or leave
    // also fails.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_hover.size() >= 2; }, static_cast<int>(liveness.count())));
    EXPECT_EQ(m_hover, (std::vector<bool> {true, false}));
    EXPECT_EQ(m_hoverWhileInactive, (std::vector<bool> {true, true}));
    EXPECT_FALSE(m_button->isHovered());
}

TEST_F(InactiveOverlayOnX11, TheOverlayRootReportsThePointerOverItsChildrenToo)
{
    // The point (10, 10) is on the root but outside the button, which starts at (80, 40).
    QCursor::setPos(m_surface.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_rootHover.empty(); }, static_cast<int>(liveness.count())));
    QCursor::setPos(buttonCentre());
    // Waiting for the button's hover ensures that the move onto it was handled before the pointer
    // leaves the overlay; otherwise that step might go untested.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_button->isHovered(); }, static_cast<int>(liveness.count())));
    QCursor::setPos(700, 400);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_rootHover.size() >= 2; }, static_cast<int>(liveness.count())));
    EXPECT_EQ(m_rootHover, (std::vector<bool> {true, false})) << "moving onto the button is no exit";
    EXPECT_EQ(m_rootHoverWhileInactive, (std::vector<bool> {true, true}));
}

TEST_F(InactiveOverlayOnX11, TheFirstClickIntoAnInactiveWindowActs)
{
    QSignalSpy clicked(m_button, &QAbstractButton::clicked);
    QCursor::setPos(buttonCentre());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_button->isHovered(); }, static_cast<int>(liveness.count())));
    // Hovering alone must not have activated the window, or the click would no longer be the first
    // one into an inactive window.
    ASSERT_FALSE(m_surface.isActiveWindow());
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    // wait() returns true only for a signal that arrives during the call, so the count covers a
    // click delivered before it.
    ASSERT_TRUE(clicked.wait(static_cast<int>(liveness.count())) || clicked.count() == 1);
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace
} // namespace tarnwick
