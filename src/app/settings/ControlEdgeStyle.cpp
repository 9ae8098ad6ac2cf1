/*
 * Lets a copy of the application's style draw a control, then strokes a thin rounded outline over
 * selected parts. The three draw overrides cover the different kinds of style element and share
 * drawEdge(). One instance, created on first use, serves the controls passed to apply().
 */
#include "app/settings/ControlEdgeStyle.h"

#include "conversation/chrome/Contrast.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace tarnwick {
namespace {

constexpr qreal edgeRadius = 2;

void drawEdge(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    // The edge starts from the text colour at 30% opacity and is adjusted against the window
    // colour, both from the option's palette, so it follows a palette change at the next paint.
    QColor edge = palette.color(QPalette::WindowText);
    edge.setAlphaF(0.3F);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withReadableOpacity(edge, palette.color(QPalette::Window), controlEdgeContrast), 1));
    // The half-pixel inset puts the 1-pixel pen on pixel centres: for a width of 20 the sides run
    // at 0.5 and 19.5, which fills columns 0 and 19 and stays inside the rectangle.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), edgeRadius, edgeRadius);
    painter.restore();
}

} // namespace

// Over a copy of the application's style (the proxy owns its base), as the menus' style does.
ControlEdgeStyle::ControlEdgeStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(QCoreApplication::instance());
}

// Call only while the QApplication exists: the constructor copies its style and makes it the
// parent, which deletes the instance when it goes.
ControlEdgeStyle& ControlEdgeStyle::shared()
{
    static ControlEdgeStyle* style = new ControlEdgeStyle;
    return *style;
}

void ControlEdgeStyle::apply(QWidget& control)
{
    // QWidget::setStyle() does not take ownership, so many controls can share the instance.
    control.setStyle(&shared());
}

void ControlEdgeStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // The base draws first; in the other order its fill could cover the edge.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_IndicatorCheckBox || element == PE_FrameLineEdit || element == PE_Frame)
        drawEdge(*painter, option->rect, option->palette);
}

void ControlEdgeStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_ProgressBarGroove)
        drawEdge(*painter, option->rect, option->palette);
}

void ControlEdgeStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // A slider's own rectangle also has room for the handle, so the groove's rectangle is asked
    // for. The test skips paints that leave the groove out.
    if (control == CC_Slider && (option->subControls & SC_SliderGroove))
        drawEdge(*painter, subControlRect(CC_Slider, option, SC_SliderGroove, widget), option->palette);
}

} // namespace tarnwick
