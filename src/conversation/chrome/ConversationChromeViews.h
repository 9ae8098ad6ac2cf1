#pragma once

#include <QWidget>

namespace tarnwick {

// The strip behind the overlay's hover controls: a flat popover fill that stays inside the
// overlay's rounded corners.
class OverlayControlsBarView final : public QWidget {
    Q_OBJECT

public:
    explicit OverlayControlsBarView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The composer's rounded panel with a faint border.
class ConversationComposerChromeView final : public QWidget {
    Q_OBJECT

public:
    explicit ConversationComposerChromeView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A chrome under a button that looks different while the pointer is over the button.
class HoverChromeView : public QWidget {
    Q_OBJECT

public:
    void setHover(bool hover);
    bool isHovered() const { return m_hover; }

protected:
    explicit HoverChromeView(QWidget* parent);

private:
    bool m_hover = false;
};

// The rounded square behind an overlay utility button: clear, a faint label fill while hovered.
class OverlayUtilityButtonChromeView final : public HoverChromeView {
    Q_OBJECT

public:
    explicit OverlayUtilityButtonChromeView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The circle behind the overlay's close button, darker with a brighter rim while hovered. It stays
// a circle whatever its size.
class OverlayCloseButtonChromeView final : public HoverChromeView {
    Q_OBJECT

public:
    explicit OverlayCloseButtonChromeView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarnwick
