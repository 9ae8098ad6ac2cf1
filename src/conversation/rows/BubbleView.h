#pragma once

#include "conversation/chrome/ChromeColour.h"

#include <QWidget>

#include <optional>

namespace tarnwick {

// A rounded coloured container of one view, `insetX` and `insetY` from its edges. Its colour is
// resolved from the palette at every paint.
class BubbleView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 12;

    BubbleView(QWidget* content, ChromeColour colour, int insetX, int insetY, QWidget* parent = nullptr);

    // The colour in a dark palette, where `colour` would not do.
    void setDarkColour(ChromeColour colour);
    // The colour drawn in `palette`.
    ChromeColour colour(const QPalette& palette) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChromeColour m_colour;
    std::optional<ChromeColour> m_darkColour;
};

} // namespace tarnwick
