/*
 * Drives the show, wait and fade logic of the controls without any widget. Pointer calls go in,
 * the manual clock moves time, and each presentation handed to the callback is appended to a
 * history. Tests compare the current presentation and phase at chosen moments, and note the
 * history's size as a mark to check later what was reported since, or that nothing was.
 */
#include "conversation/overlay/OverlayControlsVisibility.h"
#include "conversation/overlay/ManualAnimationClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarnwick {

// GoogleTest finds this through the namespace of its argument, so it has to stay in tarnwick
// itself; inside the unnamed namespace below the lookup would miss it.
void PrintTo(const OverlayControlsVisibility::Presentation& presentation, std::ostream* out)
{
    *out << "opacity " << presentation.opacity << (presentation.visible ? " visible" : " hidden");
}

namespace {

using namespace std::chrono_literals;
using Presentation = OverlayControlsVisibility::Presentation;
using Phase = OverlayControlsVisibility::Phase;

// The two states at rest. A third one, opacity 0 but visible, occurs at the start of a fade in and
// is not equal to hidden.
constexpr Presentation shown {1.0, true};
constexpr Presentation hidden {0.0, false};

class OverlayControlsVisibilityTest : public testing::Test {
protected:
    // Every presentation the bar went through since the given index.
    std::vector<Presentation> since(std::size_t index) const
    {
        // The index may equal the history's size, which gives an empty result, but must not exceed
        // it.
        return {history.begin() + static_cast<std::ptrdiff_t>(index), history.end()};
    }

    void showFully()
    {
        controls.pointerEntered();
        clock.advance(OverlayControlsVisibility::fadeDuration);
        ASSERT_EQ(controls.presentation(), shown);
    }

    // Equal neighbours count as sorted, so a repeated opacity passes, and so does an empty list.
    static bool opacityNeverDrops(const std::vector<Presentation>& presentations)
    {
        return std::ranges::is_sorted(presentations, {}, &Presentation::opacity);
    }

    static bool opacityNeverRises(const std::vector<Presentation>& presentations)
    {
        return std::ranges::is_sorted(presentations, std::greater<> {}, &Presentation::opacity);
    }

    // The controls come last because they use the clock and their callback writes to the history.
    // Destruction runs in reverse, so both outlive them.
    test::ManualAnimationClock clock;
    std::vector<Presentation> history;
    OverlayControlsVisibility controls {
        clock, 1000ms, [this](Presentation presentation) { history.push_back(presentation); }};
};

TEST_F(OverlayControlsVisibilityTest, FadesInWhileThePointerIsOverTheOverlay)
{
    controls.pointerEntered();
    EXPECT_EQ(controls.presentation(), (Presentation {0.0, true})) << "shown at once, transparent";
    EXPECT_EQ(controls.phase(), Phase::fadingIn);

    clock.advance(90ms);
    // A linear fade would stand at exactly 0.5 after 90 of 180 ms, so the strict comparison tells
    // the curve apart from it.
    EXPECT_GT(controls.presentation().opacity, 0.5) << "eases out: more than half way at half time";
    EXPECT_LT(controls.presentation().opacity, 1.0);

    clock.advance(90ms);
    EXPECT_EQ(controls.presentation(), shown);
    EXPECT_EQ(controls.phase(), Phase::shown);
    EXPECT_TRUE(opacityNeverDrops(history));
    EXPECT_GE(history.size(), 5U) << "a frame about every 16 ms";
    EXPECT_EQ(clock.pendingCalls(), 0U) << "no frames once the fade ended";
}

TEST_F(OverlayControlsVisibilityTest, HidesOneSecondAfterThePointerLeaves)
{
    showFully();
    const std::size_t mark = history.size();
    controls.pointerExited(false);
    EXPECT_TRUE(controls.isHidePending());

    clock.advance(999ms);
    EXPECT_EQ(controls.presentation(), shown);
    EXPECT_EQ(history.size(), mark) << "nothing moves while waiting";

    clock.advance(1ms);
    EXPECT_EQ(controls.phase(), Phase::fadingOut);
    EXPECT_FALSE(controls.isHidePending());

    // 1179 ms after leaving, one short of the 1000 ms delay plus the 180 ms fade, the bar must
    // still be visible.
    clock.advance(179ms);
    EXPECT_GT(controls.presentation().opacity, 0.0);
    EXPECT_TRUE(controls.presentation().visible);

    clock.advance(1ms);
    EXPECT_EQ(controls.presentation(), hidden);
    EXPECT_EQ(controls.phase(), Phase::hidden);
    EXPECT_TRUE(opacityNeverRises(since(mark)));
}

TEST_F(OverlayControlsVisibilityTest, LeavingAndComingBackWithinTheDelayNeverFades)
{
    showFully();
    const std::size_t mark = history.size();
    // The pointer is away for 2700 ms in total but never for 1000 ms at a stretch. A timer left
    // over from the first round would fire 100 ms into the second, so coming back has to cancel
    // it.
    for (int round = 0; round < 3; ++round) {
        controls.pointerExited(false);
        clock.advance(900ms);
        controls.pointerEntered();
        EXPECT_FALSE(controls.isHidePending());
    }
    clock.advance(5000ms);
    EXPECT_EQ(controls.presentation(), shown);
    EXPECT_EQ(history.size(), mark) << "opacity never left 1";
}

TEST_F(OverlayControlsVisibilityTest, ComingBackDuringTheFadeOutEndsFullyVisible)
{
    showFully();
    const std::size_t mark = history.size();
    controls.pointerExited(false);
    // 1000 ms of delay and then 90 ms of fade, which stops half way through the fade out.
    clock.advance(1090ms);
    ASSERT_EQ(controls.phase(), Phase::fadingOut);
    const double turningPoint = controls.presentation().opacity;
    ASSERT_GT(turningPoint, 0.0);
    ASSERT_LT(turningPoint, 1.0);

    controls.pointerEntered();
    EXPECT_EQ(controls.phase(), Phase::fadingIn);
    // Compared exactly, which works because no time passes between the two readings: the new fade
    // has to start from the current opacity, not from 0 or 1.
    EXPECT_EQ(controls.presentation().opacity, turningPoint) << "turns round from where it was";

    clock.advance(180ms);
    EXPECT_EQ(controls.presentation(), shown);
    clock.advance(5000ms);
    EXPECT_EQ(controls.presentation(), shown) << "the interrupted fade-out does not hide it later";
    const std::vector<Presentation> all = since(mark);
    EXPECT_TRUE(std::ranges::all_of(all, &Presentation::visible)) << "never hidden on the way";
}

TEST_F(OverlayControlsVisibilityTest, LeavingWhileFadingInFinishesTheFadeThenHides)
{
    controls.pointerEntered();
    clock.advance(50ms);
    controls.pointerExited(false);
    // The fade ends at 50 + 130 = 180 ms although the pointer has left. The delay counts from the
    // leave, not from the end of the fade: 130 + 870 = 1000 ms.
    clock.advance(130ms);
    EXPECT_EQ(controls.presentation(), shown);
    clock.advance(870ms);
    EXPECT_EQ(controls.phase(), Phase::fadingOut) << "one second after leaving";
    clock.advance(180ms);
    EXPECT_EQ(controls.presentation(), hidden);
}

TEST_F(OverlayControlsVisibilityTest, PointerStillInsideCountsAsEntering)
{
    showFully();
    // The argument says whether the pointer still lies inside, as when it passes to a child.
    controls.pointerExited(true);
    EXPECT_FALSE(controls.isHidePending());
    clock.advance(5000ms);
    EXPECT_EQ(controls.presentation(), shown);
}

TEST_F(OverlayControlsVisibilityTest, ShowingAtOnceSkipsTheFadeAndCancelsAHide)
{
    controls.showAtOnce();
    EXPECT_EQ(history, std::vector<Presentation> {shown});
    controls.pointerExited(false);
    clock.advance(500ms);
    // Cancels the hide that was 500 ms into its delay. The bar is already fully shown, so nothing
    // new is reported and the history keeps its single entry.
    controls.showAtOnce();
    clock.advance(5000ms);
    EXPECT_EQ(history, std::vector<Presentation> {shown});
}

TEST_F(OverlayControlsVisibilityTest, LeavingBeforeItEverShowedChangesNothing)
{
    controls.pointerExited(false);
    clock.advance(5000ms);
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(controls.phase(), Phase::hidden);
}

// Builds its own objects instead of using the fixture, because the controls have to be destroyed
// while the clock lives on.
TEST(OverlayControlsVisibility, DestroyedWhileAHideIsPendingStaysQuiet)
{
    test::ManualAnimationClock clock;
    int changes = 0;
    auto controls = std::make_unique<OverlayControlsVisibility>(
        clock, std::chrono::milliseconds(1000), [&changes](Presentation) { ++changes; });
    controls->pointerEntered();
    // Only 100 of the 180 ms have passed, so both the fade and the hide are unfinished when the
    // controls go. The destructor has to withdraw the calls of both, or the clock would later call
    // into a destroyed object.
    clock.advance(std::chrono::milliseconds(100));
    controls->pointerExited(false);
    const int before = changes;
    controls.reset();
    EXPECT_EQ(clock.pendingCalls(), 0U);
    clock.advance(std::chrono::milliseconds(5000));
    EXPECT_EQ(changes, before);
}

} // namespace
} // namespace tarnwick
