#include "app/welcome/WelcomeGuidePanel.h"

#include "app/welcome/WelcomeGuideLayout.h"
#include "platform/activation/CompositingManager.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

namespace tarnwick {

WelcomeGuidePanel::WelcomeGuidePanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_translucent(isCompositingManagerRunning())
{
    setWindowTitle(QStringLiteral("Welcome Guide"));
    // Translucent pixels show what lies behind only with a compositor; without one the panel is
    // opaque and its shape cuts the corners off.
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    // The panel itself is the focus widget: nothing inside takes keys away from it.
    setFocusPolicy(Qt::StrongFocus);
}

bool WelcomeGuidePanel::event(QEvent* event)
{
    switch (event->type()) {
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
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape) {
        if (onEscape)
            onEscape();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        if (m_defaultButton && !event->isAutoRepeat())
            m_defaultButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeGuidePanel::closeEvent(QCloseEvent* event)
{
    if (isVisible() && onClose)
        onClose();
    QWidget::closeEvent(event);
}

void WelcomeGuidePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A compositing manager may have started or stopped since the last showing.
    updateShape();
}

void WelcomeGuidePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateShape();
}

void WelcomeGuidePanel::updateShape()
{
    if (m_translucent && isCompositingManagerRunning()) {
        clearMask();
        return;
    }
    QPainterPath outline;
    const qreal radius = WelcomeGuideLayout::cornerRadius;
    outline.addRoundedRect(QRectF(rect()), radius, radius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void WelcomeGuidePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the window where it can; by hand otherwise (no window manager).
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void WelcomeGuidePanel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragOffset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_dragOffset);
}

void WelcomeGuidePanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

} // namespace tarnwick
