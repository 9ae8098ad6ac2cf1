#pragma once

#include "conversation/chrome/ConversationChromeViews.h"
#include "conversation/overlay/AnimationClock.h"
#include "conversation/overlay/OverlayControlsVisibility.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class QGraphicsOpacityEffect;

namespace tarnwick {

class FirstMouseButton;
class OverlayBackgroundView;

// The Quick Chat overlay's hover controls: a bar along the top of the overlay with the close button
// on the left and Open in Main Window and New Chat on the right. It fades in while the pointer is
// over the overlay and fades out a delay after the pointer has left. The buttons act on the first
// click into an inactive overlay; their keys (Ctrl+O, Ctrl+N) belong to the overlay's window.
class OverlayControls final : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> close;
        std::function<void()> openInMainWindow;
        std::function<void()> newChat;
    };

    static constexpr std::chrono::milliseconds defaultHideDelay {1000};

    // Builds the bar over everything `root` holds and takes over its onHoverChanged; lives as a
    // child of the bar, so it goes with the root. Without a clock the event loop's timers drive the
    // fades.
    OverlayControls(OverlayBackgroundView& root, Actions actions,
        std::chrono::milliseconds hideDelay = defaultHideDelay, std::shared_ptr<AnimationClock> clock = nullptr);

    OverlayControlsBarView& bar() const { return m_bar; }
    FirstMouseButton& closeButton() const { return *m_closeButton; }
    FirstMouseButton& openInMainWindowButton() const { return *m_openButton; }
    FirstMouseButton& newChatButton() const { return *m_newChatButton; }
    const OverlayControlsVisibility& visibility() const { return m_visibility; }
    // The bar's opacity as drawn, 0 while hidden.
    qreal opacity() const;

    // Whether the pointer is over the overlay now; false while it is not in a window.
    bool isMouseInsideConversation() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OverlayControls(OverlayBackgroundView& root, OverlayControlsBarView& bar, Actions actions,
        std::chrono::milliseconds hideDelay, std::shared_ptr<AnimationClock> clock);

    void handleHover(bool inside);
    void apply(OverlayControlsVisibility::Presentation presentation);
    void layoutBar();

    OverlayBackgroundView& m_root;
    // This object's parent: it outlives this object.
    OverlayControlsBarView& m_bar;
    const Actions m_actions;
    const std::shared_ptr<AnimationClock> m_clock;
    OverlayControlsVisibility m_visibility;
    // The bar's; the bar may delete it before its children.
    QPointer<QGraphicsOpacityEffect> m_opacity;
    OverlayCloseButtonChromeView* m_closeChrome = nullptr;
    OverlayUtilityButtonChromeView* m_openChrome = nullptr;
    OverlayUtilityButtonChromeView* m_newChatChrome = nullptr;
    FirstMouseButton* m_closeButton = nullptr;
    FirstMouseButton* m_openButton = nullptr;
    FirstMouseButton* m_newChatButton = nullptr;
};

} // namespace tarnwick
