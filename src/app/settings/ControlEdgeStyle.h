#pragma once

#include <QProxyStyle>

class QWidget;

namespace tarnwick {

// Gives the settings' controls an edge that stands out at 3:1 from the window: a check box, a text
// field, a progress track and a slider groove otherwise fade into a dark window (Fusion draws
// their outline a little darker than the window itself).
class ControlEdgeStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // One instance for the whole application, owned by the application object.
    static ControlEdgeStyle& shared();
    // Draws `control` with this style.
    static void apply(QWidget& control);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

private:
    ControlEdgeStyle();
};

} // namespace tarnwick
