#pragma once

#include "conversation/placement/OverlayPanelPlacement.h"

#include <QSize>
#include <QWidget>

#include <functional>

namespace tarnwick {

class FramelessWindowFrame;

// The Quick Chat overlay's window: frameless, above other windows and without a taskbar entry,
// rounded (translucent corners where a compositing manager runs, a rounded mask elsewhere),
// moved by its background and resized from its edges. It performs the standard editing shortcuts,
// then Ctrl+O and Ctrl+N; Escape that nothing inside it took asks it to go.
class TarnwickOverlayPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize defaultSize {390, 470};
    static constexpr QSize minimumPanelSize = OverlayPanelPlacement::minimumPanelSize;

    TarnwickOverlayPanel();
    ~TarnwickOverlayPanel() override;

    // Shows `content` filling the panel, once; the panel takes it as a child.
    void setContent(QWidget& content);
    QWidget* content() const { return m_content; }

    // Whether the clear corners show what lies behind (a compositing manager runs).
    bool isTranslucent() const;

    // Each runs with nothing of the panel touched afterwards; absent ones do nothing.
    std::function<void()> onEscape;
    // A close that the window manager asks for (Alt+F4): the panel stays until this hides it.
    std::function<void()> onCloseRequest;
    std::function<void()> onOpenInMainWindow;
    std::function<void()> onNewChat;
    // Called after the panel was shown or hidden.
    std::function<void()> onVisibilityChanged;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool performOverlayCommandShortcut(const QKeyEvent& event);

    FramelessWindowFrame* m_frame;
    QWidget* m_content = nullptr;
};

} // namespace tarnwick
