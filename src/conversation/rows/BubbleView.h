#pragma once

#include "conversation/chrome/ChromeColour.h"

#include <QWidget>

namespace tarnwick {

// A rounded coloured container of one view, `insetX` and `insetY` from its edges. Its colour is
// resolved from the palette at every paint.
class BubbleView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 12;

    BubbleView(QWidget* content, ChromeColour colour, int insetX, int insetY, QWidget* parent = nullptr);

    ChromeColour colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChromeColour m_colour;
};

} // namespace tarnwick
