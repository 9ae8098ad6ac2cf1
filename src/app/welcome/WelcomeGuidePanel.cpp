/*
 * Routes the input of the guide's window. A key is offered to `onKeyEvent` first and goes on to
 * Qt's usual handling only if that declines it; Escape and Return are picked out there.
 */
#include "app/welcome/WelcomeGuidePanel.h"

#include "app/welcome/WelcomeGuideLayout.h"
#include "conversation/chrome/FramelessWindowFrame.h"
#include "support/RunCallback.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace tarnwick {

WelcomeGuidePanel::WelcomeGuidePanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    new FramelessWindowFrame(*this, WelcomeGuideLayout::cornerRadius, FramelessWindowFrame::Resizing::fixed);
    setWindowTitle(QStringLiteral("Welcome Guide"));
    // The panel itself is the focus widget: nothing inside takes keys away from it.
    setFocusPolicy(Qt::StrongFocus);
}

bool WelcomeGuidePanel::event(QEvent* event)
{
    switch (event->type()) {
    // Qt sends a ShortcutOverride ahead of the KeyPress, so the callback can see one physical
    // press twice and has to cope with that.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A swallowed key reaches neither the application's shortcuts nor the panel's own keys.
        if (onKeyEvent && onKeyEvent(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void WelcomeGuidePanel::keyPressEvent(QKeyEvent* event)
{
    // Enter on the keypad carries KeypadModifier; without the mask it would not count as
    // unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape) {
        runCallback(onEscape);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        // A held Return is used up without a click, so one long press cannot run through both
        // pages.
        if (m_defaultButton && !event->isAutoRepeat())
            m_defaultButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeGuidePanel::closeEvent(QCloseEvent* event)
{
    // Closing a window that is already hidden sends this event too; it is not reported again.
    if (isVisible() && onClose)
        onClose();
    QWidget::closeEvent(event);
}

} // namespace tarnwick
