#pragma once

#include "conversation/chrome/ChromeColour.h"
#include "conversation/icons/ConversationSymbol.h"

#include <QToolButton>

#include <functional>
#include <optional>

namespace tarnwick {

// The small borderless icon button of the conversation surfaces. It draws one symbol in a tint
// resolved from its palette at paint time, so a theme change needs nothing from its owner. Hover
// is reported through onHoverChanged while the pointer enters and leaves, also in an inactive
// window; on X11 the first click into an inactive window already reaches the button.
class FirstMouseButton final : public QToolButton {
    Q_OBJECT

public:
    explicit FirstMouseButton(QWidget* parent = nullptr);

    // The button and whether the pointer is now inside it. The owner installs it and holds itself
    // weakly in it.
    std::function<void(FirstMouseButton& button, bool inside)> onHoverChanged;

    // The symbol, drawn centred in the square a text glyph of `pointSize` pixels fills.
    void setSymbol(ConversationSymbol symbol, qreal pointSize);
    std::optional<ConversationSymbol> symbol() const { return m_symbol; }
    void setTint(ChromeColour tint);
    ChromeColour tint() const { return m_tint; }

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);

    std::optional<ConversationSymbol> m_symbol;
    qreal m_symbolSize = 0;
    ChromeColour m_tint = SemanticColour::secondaryLabel;
    bool m_hovered = false;
};

} // namespace tarnwick
