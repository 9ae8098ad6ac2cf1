/*
 * Checks the hover bar of an overlay: where its buttons lie, what they announce, when the bar
 * fades and whether clicks reach the callbacks. Enter and leave events go straight to the root
 * widget, while the cursor position is set separately, because the controls react to both. The
 * fixture shares a manual clock with the controls, so fades and delays pass only through
 * advance(). Tests call show() themselves, since one of them has to place the cursor before the
 * root appears.
 */
#include "conversation/overlay/OverlayControls.h"
#include "conversation/chrome/ConversationChromeViews.h"
#include "conversation/chrome/FirstMouseButton.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/overlay/ManualAnimationClock.h"
#include "conversation/text/PlainText.h"
#include "support/QtPrinters.h"

#include <QCursor>
#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using Phase = OverlayControlsVisibility::Phase;

// An overlay root with its controls on the offscreen platform, time moved by the test.
class OverlayControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_root.setGeometry(100, 100, 390, 470);
        // Outside the root, which covers x 100 to 489 and y 100 to 569. A cursor resting inside
        // would bring the bar up as soon as the root shows, and the test that expects a hidden bar
        // at the start would fail.
        QCursor::setPos(900, 800);
    }

    void show()
    {
        m_root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_root));
    }

    void enterRoot()
    {
        // Local (20, 20) is global (120, 120), because the root's origin is at (100, 100).
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(120, 120));
        QCoreApplication::sendEvent(&m_root, &enter);
    }

    // A plain leave event carries no position, so whether the pointer is really gone has to come
    // from the cursor. With the cursor still at (900, 800) this counts as leaving.
    void leaveRoot()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&m_root, &leave);
    }

    std::shared_ptr<test::ManualAnimationClock> m_clock = std::make_shared<test::ManualAnimationClock>();
    int m_closes = 0;
    int m_opens = 0;
    int m_newChats = 0;
    // Declared after the clock and the counters and before the controls, whose constructor takes
    // the root and the clock: members are initialised in this order.
    OverlayBackgroundView m_root;
    OverlayControls* m_controls = new OverlayControls(
        m_root, {[this] { ++m_closes; }, [this] { ++m_opens; }, [this] { ++m_newChats; }}, 1000ms, m_clock);
};

TEST_F(OverlayControlsTest, BarRunsAlongTheTopWithCloseOnTheLeftAndTheUtilitiesOnTheRight)
{
    show();
    EXPECT_EQ(m_controls->bar().geometry(), QRect(0, 0, 390, 36));
    // Positions are read from the parent, since a button sits at (0, 0) inside its chrome. Both
    // sizes are centred in the 36 pixel bar: (36 - 16) / 2 = 10 and (36 - 28) / 2 = 4.
    EXPECT_EQ(m_controls->closeButton().parentWidget()->geometry(), QRect(16, 10, 16, 16));
    EXPECT_EQ(m_controls->openInMainWindowButton().parentWidget()->geometry(), QRect(309, 4, 28, 28));
    EXPECT_EQ(m_controls->newChatButton().parentWidget()->geometry(), QRect(345, 4, 28, 28));
    EXPECT_EQ(m_controls->newChatButton().geometry(), QRect(0, 0, 28, 28)) << "each button fills its chrome";
    EXPECT_EQ(m_controls->closeButton().geometry(), QRect(0, 0, 16, 16));

    // The root grows by 130 pixels, so the right-hand pair moves by 130 too, from 345 to 475 and
    // from 309 to 439, and keeps its right margin of 17 and its gap of 8.
    m_root.resize(520, 470);
    EXPECT_EQ(m_controls->bar().geometry(), QRect(0, 0, 520, 36));
    EXPECT_EQ(m_controls->newChatButton().parentWidget()->geometry(), QRect(475, 4, 28, 28));
    EXPECT_EQ(m_controls->openInMainWindowButton().parentWidget()->geometry(), QRect(439, 4, 28, 28));
}

TEST_F(OverlayControlsTest, ButtonsCarryTheirNamesTooltipsAndHelp)
{
    const FirstMouseButton& close = m_controls->closeButton();
    EXPECT_EQ(close.objectName(), QStringLiteral("overlayCloseButton"));
    EXPECT_EQ(close.accessibleName(), QStringLiteral("Close Conversation"));
    EXPECT_EQ(close.toolTip(), plainToolTip(QStringLiteral("Close")));
    EXPECT_EQ(close.symbol(), ConversationSymbol::xmark);
    EXPECT_EQ(close.tint(), ChromeColour(SemanticColour::white, 0.92));

    const FirstMouseButton& open = m_controls->openInMainWindowButton();
    EXPECT_EQ(open.objectName(), QStringLiteral("overlayOpenInMainWindowButton"));
    EXPECT_EQ(open.accessibleName(), QStringLiteral("Open in Main Window"));
    EXPECT_EQ(open.toolTip(), plainToolTip(QStringLiteral("Open in Main Window (Ctrl+O)")));
    EXPECT_EQ(open.accessibleDescription(),
        QStringLiteral("Moves this conversation into a persistent main window. Keyboard shortcut: Control O."));
    EXPECT_EQ(open.symbol(), ConversationSymbol::squareOnSquare);

    const FirstMouseButton& newChat = m_controls->newChatButton();
    EXPECT_EQ(newChat.objectName(), QStringLiteral("overlayNewChatButton"));
    EXPECT_EQ(newChat.accessibleName(), QStringLiteral("New Chat"));
    EXPECT_EQ(newChat.toolTip(), plainToolTip(QStringLiteral("New Chat (Ctrl+N)")));
    EXPECT_EQ(
        newChat.accessibleDescription(), QStringLiteral("Starts a new overlay chat. Keyboard shortcut: Control N."));
    EXPECT_EQ(newChat.symbol(), ConversationSymbol::squareAndPencil);
    EXPECT_TRUE(newChat.shortcut().isEmpty()) << "the overlay's window owns Ctrl+N, not a button that may be hidden";
    EXPECT_TRUE(open.shortcut().isEmpty());
}

TEST_F(OverlayControlsTest, StartsHiddenAndFadesInWhileThePointerIsOver)
{
    show();
    EXPECT_TRUE(m_controls->bar().isHidden());
    EXPECT_EQ(m_controls->opacity(), 0.0);

    enterRoot();
    EXPECT_FALSE(m_controls->bar().isHidden()) << "shown at once, fully clear";
    EXPECT_EQ(m_controls->visibility().phase(), Phase::fadingIn);
    m_clock->advance(90ms);
    EXPECT_GT(m_controls->opacity(), 0.0);
    EXPECT_LT(m_controls->opacity(), 1.0);
    m_clock->advance(90ms);
    EXPECT_EQ(m_controls->opacity(), 1.0);
    EXPECT_EQ(m_controls->visibility().phase(), Phase::shown);

    leaveRoot();
    m_clock->advance(999ms);
    EXPECT_EQ(m_controls->opacity(), 1.0) << "still shown just before the delay ends";
    // One step crosses the end of the 1000 ms delay and the whole 180 ms fade, so the clock also
    // has to run calls that are scheduled while it advances.
    m_clock->advance(1ms + 180ms);
    EXPECT_TRUE(m_controls->bar().isHidden());
}

TEST_F(OverlayControlsTest, ButtonsUseTheHoverTintsAndActOnTheirClick)
{
    show();
    enterRoot();
    m_clock->advance(180ms);

    FirstMouseButton& open = m_controls->openInMainWindowButton();
    // The cast is unchecked and holds only while the chrome view is the button's direct parent; a
    // widget put between them would make it invalid.
    auto& chrome = static_cast<OverlayUtilityButtonChromeView&>(*open.parentWidget());
    QEnterEvent enter(QPointF(14, 14), QPointF(14, 14), QPointF(14, 14));
    QCoreApplication::sendEvent(&open, &enter);
    EXPECT_EQ(open.tint(), ChromeColour(SemanticColour::label));
    EXPECT_TRUE(chrome.isHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&open, &leave);
    EXPECT_EQ(open.tint(), ChromeColour(SemanticColour::secondaryLabel));
    EXPECT_FALSE(chrome.isHovered());

    QTest::mouseClick(&m_controls->closeButton(), Qt::LeftButton);
    QTest::mouseClick(&open, Qt::LeftButton);
    QTest::mouseClick(&m_controls->newChatButton(), Qt::LeftButton);
    QTest::mouseClick(&m_controls->newChatButton(), Qt::LeftButton);
    EXPECT_EQ(m_closes, 1);
    EXPECT_EQ(m_opens, 1);
    EXPECT_EQ(m_newChats, 2);
}

TEST_F(OverlayControlsTest, AnOverlayThatAppearsUnderTheRestingPointerShowsThemAtOnce)
{
    // Has to come before show(): the point lies inside the root's area, and no enter event is sent
    // in this test.
    QCursor::setPos(300, 300);
    show();
    EXPECT_EQ(m_controls->opacity(), 1.0);
    EXPECT_EQ(m_controls->visibility().phase(), Phase::shown);
    // The clock was never advanced, so full opacity cannot have come from a fade; an empty queue
    // shows that none was started either.
    EXPECT_EQ(m_clock->pendingCalls(), 0U) << "no animation";
}

TEST_F(OverlayControlsTest, LeavingForAChildThatStillLiesInsideKeepsThemShown)
{
    show();
    enterRoot();
    m_clock->advance(180ms);
    // The cursor is put inside the root before the leave event, so that the controls find it
    // there. The 3 s that follow far exceed the 1000 ms delay plus the 180 ms fade, so a hide
    // started by mistake would have finished.
    QCursor::setPos(300, 300);
    leaveRoot();
    m_clock->advance(3s);
    EXPECT_EQ(m_controls->opacity(), 1.0);
}

} // namespace
} // namespace tarnwick
