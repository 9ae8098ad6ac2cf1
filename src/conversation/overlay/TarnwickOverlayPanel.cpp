/*
 * Provides the frameless, always-on-top tool window that holds the overlay's content and turns
 * window events into callbacks. It decides nothing itself: keys, close requests and visibility
 * changes go to whoever set the callbacks. Those may hide the panel or schedule its deletion while
 * a handler is still running.
 */
#include "conversation/overlay/TarnwickOverlayPanel.h"

#include "conversation/chrome/ConversationChrome.h"
#include "conversation/chrome/FramelessWindowFrame.h"
#include "conversation/keys/SurfaceCommandShortcuts.h"
#include "conversation/keys/WindowKeyEquivalents.h"
#include "support/RunCallback.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tarnwick {

TarnwickOverlayPanel::TarnwickOverlayPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_frame(new FramelessWindowFrame(
          *this, ConversationChrome::overlayCornerRadius, FramelessWindowFrame::Resizing::fromEdges))
{
    setObjectName(QStringLiteral("overlayPanel"));
    setWindowTitle(QStringLiteral("Tarnwick"));
    setMinimumSize(minimumPanelSize);
    resize(defaultSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Overlay shortcuts are offered as a handler whose result tells whether the key was used.
    WindowKeyEquivalents::installStandardTextEditing(
        *this, [this](const QKeyEvent& event) { return performOverlayCommandShortcut(event); });
}

TarnwickOverlayPanel::~TarnwickOverlayPanel() = default;

void TarnwickOverlayPanel::setContent(QWidget& content)
{
    m_content = &content;
    // The layout makes the content a child of the panel, so it is deleted with the panel unless
    // moved elsewhere first.
    layout()->addWidget(&content);
}

bool TarnwickOverlayPanel::performOverlayCommandShortcut(const QKeyEvent& event)
{
    if (TarnwickKeyCommands::isCommandShortcut(event, u'o')) {
        runCallback(onOpenInMainWindow);
        return true;
    }
    if (TarnwickKeyCommands::isCommandShortcut(event, u'n')) {
        runCallback(onNewChat);
        return true;
    }
    return false;
}

void TarnwickOverlayPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape reaches the panel when nothing inside used it (the composer's picker and chip first).
    if (event->key() == Qt::Key_Escape) {
        // Escape stops here and is not passed to the base class.
        runCallback(onEscape);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TarnwickOverlayPanel::closeEvent(QCloseEvent* event)
{
    // Closed the way its close button closes it, so the conversation is kept for a while, then goes.
    event->ignore();
    runCallback(onCloseRequest);
}

bool TarnwickOverlayPanel::isTranslucent() const
{
    return m_frame->isTranslucent();
}

void TarnwickOverlayPanel::showEvent(QShowEvent* event)
{
    // The base class handles the event first, so the callback comes last, as it does when hiding.
    QWidget::showEvent(event);
    runCallback(onVisibilityChanged);
}

void TarnwickOverlayPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    runCallback(onVisibilityChanged);
}

} // namespace tarnwick
