/*
 * Turns pointer arrivals and departures into a stream of opacity and visibility values. A running
 * fade holds its start, target and curve, and each frame computes one value and books the next
 * through the clock. A separate booked call covers the delay before hiding. Dropping a booked
 * call's handle cancels it, which is how a new request overrides an older one.
 */
#include "conversation/overlay/OverlayControlsVisibility.h"

#include "conversation/overlay/TimingCurves.h"

#include <algorithm>

namespace tarnwick {

OverlayControlsVisibility::OverlayControlsVisibility(
    AnimationClock& clock, std::chrono::milliseconds hideDelay, std::function<void(Presentation)> onPresentationChanged)
    : m_clock(clock),
      m_hideDelay(hideDelay),
      m_onPresentationChanged(std::move(onPresentationChanged))
{
}

OverlayControlsVisibility::Phase OverlayControlsVisibility::phase() const
{
    // The target decides, not the opacity: a fade-out turned round at 0.4 counts as fadingIn at
    // once.
    if (m_fade)
        return m_fade->to > 0.0 ? Phase::fadingIn : Phase::fadingOut;
    return m_presentation.visible ? Phase::shown : Phase::hidden;
}

void OverlayControlsVisibility::pointerEntered()
{
    showAnimated();
}

void OverlayControlsVisibility::pointerExited(bool pointerStillInside)
{
    if (pointerStillInside)
        showAnimated();
    else
        scheduleHide();
}

void OverlayControlsVisibility::showAtOnce()
{
    // The booked frame must go together with the fade, because advanceFade() reads m_fade without
    // checking it.
    m_pendingHide.reset();
    m_fade.reset();
    m_nextFrame.reset();
    present({1.0, true});
}

void OverlayControlsVisibility::showAnimated()
{
    m_pendingHide.reset();
    const bool alreadyShowing = m_fade ? m_fade->to == 1.0 : m_presentation.opacity == 1.0;
    if (alreadyShowing)
        return;
    // A fade-out in progress turns round from where it is.
    startFade(1.0, TimingCurves::easeOut());
}

void OverlayControlsVisibility::scheduleHide()
{
    // Replacing the handle restarts the delay, so a second exit counts from its own moment.
    m_pendingHide = m_clock.callAfter(m_hideDelay, [this] {
        m_pendingHide.reset();
        startFadeOut();
    });
}

void OverlayControlsVisibility::startFadeOut()
{
    if (!m_presentation.visible)
        return;
    startFade(0.0, TimingCurves::easeInEaseOut());
}

void OverlayControlsVisibility::startFade(double to, QEasingCurve curve)
{
    // Starting from the current opacity avoids a jump. The duration stays whole: turning round at
    // 0.4 still takes 180 ms to reach 1.
    m_fade = Fade {m_presentation.visible ? m_presentation.opacity : 0.0, to, m_clock.now(), std::move(curve)};
    present({m_fade->from, true});
    scheduleFrame();
}

void OverlayControlsVisibility::scheduleFrame()
{
    // The last frame falls on the end of the fade.
    const std::chrono::milliseconds remaining = m_fade->start + fadeDuration - m_clock.now();
    // With frames exactly 16 ms apart, the eleventh falls at 176 ms and the next is booked 4 ms
    // later, at 180.
    m_nextFrame = m_clock.callAfter(std::min(frameInterval, remaining), [this] { advanceFade(); });
}

void OverlayControlsVisibility::advanceFade()
{
    const double progress = std::clamp(
        std::chrono::duration<double>(m_clock.now() - m_fade->start) / std::chrono::duration<double>(fadeDuration), 0.0,
        1.0);
    // Copied because m_fade is emptied below before the target is read for the last time.
    const Fade fade = *m_fade;
    if (progress < 1.0) {
        present({fade.from + (fade.to - fade.from) * fade.curve.valueForProgress(progress), true});
        scheduleFrame();
        return;
    }
    m_fade.reset();
    m_nextFrame.reset();
    // Asking for the controls during a fade-out replaces it, so a fade-out that ends hides them.
    present({fade.to, fade.to > 0.0});
}

void OverlayControlsVisibility::present(Presentation presentation)
{
    if (presentation == m_presentation)
        return;
    // Stored before the callback, so that presentation() already gives the new value inside it.
    m_presentation = presentation;
    m_onPresentationChanged(presentation);
}

} // namespace tarnwick
