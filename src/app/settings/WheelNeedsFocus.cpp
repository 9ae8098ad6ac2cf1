/*
 * Keeps a turn of the wheel from changing a value control that lacks the focus. applyWithin puts
 * one shared event filter on the matching controls of a page, and the filter either lets a wheel
 * event through or sends a copy to the nearest enclosing scroll area.
 */
#include "app/settings/WheelNeedsFocus.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace tarnwick {
namespace {

bool takesWheelForValue(const QWidget& widget)
{
    // A scroll bar is also a QAbstractSlider, but turning the wheel over it should scroll, so it
    // is left out.
    return qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget)
        || (qobject_cast<const QAbstractSlider*>(&widget) && !qobject_cast<const QScrollBar*>(&widget));
}

QAbstractScrollArea* enclosingScrollArea(const QWidget& widget)
{
    for (QWidget* ancestor = widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor))
            return area;
    }
    return nullptr;
}

} // namespace

WheelNeedsFocus::WheelNeedsFocus(QObject* parent) : QObject(parent)
{
}

void WheelNeedsFocus::applyWithin(QWidget& page)
{
    // Owned by the page, so the filter lives as long as the controls it watches there.
    auto* filter = new WheelNeedsFocus(&page);
    for (QWidget* control : page.findChildren<QWidget*>()) {
        if (!takesWheelForValue(*control))
            continue;
        // Qt gives a drop-down the focus on a wheel turn, and with it the wheel.
        if (control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(filter);
    }
}

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* control = static_cast<QWidget*>(watched);
    if (control->hasFocus())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (QAbstractScrollArea* area = enclosingScrollArea(*control)) {
        QWidget* viewport = area->viewport();
        // A wheel event carries its position in the receiver's coordinates, so the copy needs it
        // mapped to the viewport.
        const QPointF position = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent forwarded(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
            wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
            wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &forwarded);
    }
    // Swallowed even when there is no scroll area around, so the unfocused control never sees the
    // wheel.
    return true;
}

} // namespace tarnwick
