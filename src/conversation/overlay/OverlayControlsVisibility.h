#pragma once

#include "conversation/overlay/AnimationClock.h"

#include <QEasingCurve>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// When the overlay's controls bar shows: it fades in while the pointer is over the overlay and
// fades out a delay after the pointer has left; coming back cancels a pending hide, and coming
// back during the fade-out ends fully visible. Drives the bar through one callback.
class OverlayControlsVisibility {
public:
    struct Presentation {
        double opacity = 0.0;
        bool visible = false; // false only when the bar is hidden altogether
        friend bool operator==(const Presentation&, const Presentation&) = default;
    };
    enum class Phase { hidden, fadingIn, shown, fadingOut };

    static constexpr std::chrono::milliseconds fadeDuration {180};
    static constexpr std::chrono::milliseconds frameInterval {16};

    // The callback runs on every change and must not destroy this object.
    OverlayControlsVisibility(AnimationClock& clock, std::chrono::milliseconds hideDelay,
        std::function<void(Presentation)> onPresentationChanged);

    OverlayControlsVisibility(const OverlayControlsVisibility&) = delete;
    OverlayControlsVisibility& operator=(const OverlayControlsVisibility&) = delete;

    void pointerEntered();
    // `pointerStillInside`: the pointer left for a child that took the event but is still over the
    // overlay, which counts as entering.
    void pointerExited(bool pointerStillInside);
    // Without animation, for a surface that appears under a resting pointer.
    void showAtOnce();

    Presentation presentation() const { return m_presentation; }
    Phase phase() const;
    bool isHidePending() const { return m_pendingHide != nullptr; }

private:
    struct Fade {
        double from = 0.0;
        double to = 0.0;
        std::chrono::milliseconds start {};
        QEasingCurve curve;
    };

    void showAnimated();
    void scheduleHide();
    void startFadeOut();
    void startFade(double to, QEasingCurve curve);
    void scheduleFrame();
    void advanceFade();
    void present(Presentation presentation);

    AnimationClock& m_clock;
    std::chrono::milliseconds m_hideDelay;
    std::function<void(Presentation)> m_onPresentationChanged;
    Presentation m_presentation;
    std::optional<Fade> m_fade;
    std::unique_ptr<AnimationClock::Call> m_pendingHide;
    std::unique_ptr<AnimationClock::Call> m_nextFrame;
};

} // namespace tarnwick
