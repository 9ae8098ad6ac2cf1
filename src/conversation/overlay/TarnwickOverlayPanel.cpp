#include "conversation/overlay/TarnwickOverlayPanel.h"

#include "conversation/keys/SurfaceCommandShortcuts.h"
#include "conversation/keys/WindowKeyEquivalents.h"
#include "conversation/overlay/FramelessWindowFrame.h"
#include "platform/activation/CompositingManager.h"

#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace tarnwick {

TarnwickOverlayPanel::TarnwickOverlayPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_translucent(isCompositingManagerRunning())
{
    setObjectName(QStringLiteral("overlayPanel"));
    setWindowTitle(QStringLiteral("Tarnwick"));
    // Before the native window exists: translucency is chosen when it is made.
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(minimumPanelSize);
    resize(defaultSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new FramelessWindowFrame(*this);
    WindowKeyEquivalents::installStandardTextEditing(
        *this, [this](const QKeyEvent& event) { return performOverlayCommandShortcut(event); });
}

TarnwickOverlayPanel::~TarnwickOverlayPanel() = default;

void TarnwickOverlayPanel::setContent(QWidget& content)
{
    m_content = &content;
    layout()->addWidget(&content);
}

void TarnwickOverlayPanel::run(const std::function<void()>& callback)
{
    if (const auto copy = callback)
        copy();
}

bool TarnwickOverlayPanel::performOverlayCommandShortcut(const QKeyEvent& event)
{
    if (TarnwickKeyCommands::isCommandShortcut(event, u'o')) {
        run(onOpenInMainWindow);
        return true;
    }
    if (TarnwickKeyCommands::isCommandShortcut(event, u'n')) {
        run(onNewChat);
        return true;
    }
    return false;
}

void TarnwickOverlayPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape reaches the panel when nothing inside used it (the composer's picker and chip first).
    if (event->key() == Qt::Key_Escape) {
        run(onEscape);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TarnwickOverlayPanel::mousePressEvent(QMouseEvent* event)
{
    // A press no child took lands on the background.
    if (event->button() == Qt::LeftButton) {
        m_frame->startMove(event->globalPosition());
        return;
    }
    QWidget::mousePressEvent(event);
}

void TarnwickOverlayPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_translucent)
        return;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void TarnwickOverlayPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    run(onVisibilityChanged);
}

void TarnwickOverlayPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    run(onVisibilityChanged);
}

} // namespace tarnwick
