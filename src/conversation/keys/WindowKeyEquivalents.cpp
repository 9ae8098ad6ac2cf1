#include "conversation/keys/WindowKeyEquivalents.h"

#include "conversation/keys/StandardTextEditingCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tarnwick {

WindowKeyEquivalents::WindowKeyEquivalents(QWidget& window, Handler handler)
    : QObject(&window),
      m_window(window),
      m_handler(std::move(handler))
{
    // Key presses go to the focus widget first; only the application sees them before it does.
    qApp->installEventFilter(this);
}

WindowKeyEquivalents::~WindowKeyEquivalents()
{
    qApp->removeEventFilter(this);
}

WindowKeyEquivalents* WindowKeyEquivalents::installStandardTextEditing(QWidget& window, Handler more)
{
    return new WindowKeyEquivalents(window, [&window, more = std::move(more)](const QKeyEvent& event) {
        return TarnwickKeyCommands::performStandardTextEditingKeyEquivalentIfNeeded(window, event)
            || (more && more(event));
    });
}

bool WindowKeyEquivalents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // A press a widget ignored travels on to its parents: it is seen once, at its first receiver.
    QWidget* receiver = m_window.focusWidget() ? m_window.focusWidget() : &m_window;
    if (watched != receiver)
        return false;
    const Handler handler = m_handler;
    return handler(*static_cast<QKeyEvent*>(event));
}

} // namespace tarnwick
