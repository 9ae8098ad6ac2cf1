#pragma once

#include "conversation/chrome/ChromeColour.h"
#include "conversation/icons/ConversationSymbol.h"

#include <QWidget>

#include <optional>

namespace tarnwick {

// A symbol that only shows: drawn centred at `pointSize` in a tint resolved from the palette at
// every paint. Its owner gives it its size.
class SymbolView final : public QWidget {
    Q_OBJECT

public:
    SymbolView(ConversationSymbol symbol, qreal pointSize, ChromeColour tint, QWidget* parent = nullptr);

    ConversationSymbol symbol() const { return m_symbol; }
    ChromeColour tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ConversationSymbol m_symbol;
    qreal m_boxSize;
    ChromeColour m_tint;
};

} // namespace tarnwick
