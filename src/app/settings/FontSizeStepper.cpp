/*
 * Draws two stacked arrow halves and steps the slider value by one for a press on either half. A
 * left press picks its half, stores that action in m_pressedAction, steps at once and hands the
 * repeating to QAbstractSlider until the left button is released. Painting reads the same
 * m_pressedAction to show which half is held, so press and release both ask for a repaint.
 */
#include "app/settings/FontSizeStepper.h"

#include <QMouseEvent>
#include <QStyleOption>
#include <QStylePainter>

namespace tarnwick {
namespace {

// The press itself steps at 0 ms, then repeats follow at 400, 480, 560 and so on: held for one
// second, the value moves 9 steps, unless it meets the end of its range.
constexpr int repeatDelayMs = 400;
constexpr int repeatIntervalMs = 80;

} // namespace

FontSizeStepper::FontSizeStepper(QWidget* parent) : QAbstractSlider(parent)
{
    setOrientation(Qt::Vertical);
    setFocusPolicy(Qt::StrongFocus);
    setPageStep(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FontSizeStepper::sizeHint() const
{
    return {22, 26};
}

QRect FontSizeStepper::upHalf() const
{
    return {0, 0, width(), height() / 2};
}

QRect FontSizeStepper::downHalf() const
{
    // Takes the rest of an odd height, so no pixel row is left out: at height 27 the upper half
    // gets 13 rows and this one 14.
    return {0, height() / 2, width(), height() - height() / 2};
}

void FontSizeStepper::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const auto drawHalf = [&](const QRect& rect, QStyle::PrimitiveElement arrow, bool enabled, bool pressed) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = rect;
        button.state.setFlag(QStyle::State_Sunken, pressed);
        button.state.setFlag(QStyle::State_Raised, !pressed);
        // A half looks disabled once its end of the range is reached, even while the widget itself
        // is enabled.
        button.state.setFlag(QStyle::State_Enabled, enabled && isEnabled());
        // Cleared for the halves because one focus frame is drawn around the whole widget below.
        button.state.setFlag(QStyle::State_HasFocus, false);
        painter.drawPrimitive(QStyle::PE_PanelButtonCommand, button);
        QStyleOption arrowOption = button;
        arrowOption.rect = rect.adjusted(6, 3, -6, -3);
        painter.drawPrimitive(arrow, arrowOption);
    };
    drawHalf(upHalf(), QStyle::PE_IndicatorArrowUp, value() < maximum(), m_pressedAction == SliderSingleStepAdd);
    drawHalf(downHalf(), QStyle::PE_IndicatorArrowDown, value() > minimum(), m_pressedAction == SliderSingleStepSub);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void FontSizeStepper::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressedAction = upHalf().contains(event->position().toPoint()) ? SliderSingleStepAdd : SliderSingleStepSub;
    // Needed besides the repeat action, which waits out its delay before the first step.
    triggerAction(m_pressedAction);
    setRepeatAction(m_pressedAction, repeatDelayMs, repeatIntervalMs);
    update();
}

void FontSizeStepper::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressedAction = SliderNoAction;
    setRepeatAction(SliderNoAction);
    update();
}

} // namespace tarnwick
