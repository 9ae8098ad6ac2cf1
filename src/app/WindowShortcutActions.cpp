#include "app/WindowShortcutActions.h"

#include <QAction>
#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace tarnwick {

WindowShortcutActions::WindowShortcutActions(QList<QAction*> actions, QObject* parent)
    : QObject(parent),
      m_actions(std::move(actions))
{
    for (QAction* action : std::as_const(m_actions))
        action->setShortcutContext(Qt::ApplicationShortcut);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowShortcutActions::adopt);
    adopt(QGuiApplication::focusWindow());
}

void WindowShortcutActions::adopt(QWindow* window)
{
    if (!window)
        return;
    const Qt::WindowType type = window->type();
    // Menus and tooltips are windows too; actions added to a menu would become its items.
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        if (widget->windowHandle() == window) {
            widget->addActions(m_actions);
            return;
        }
    }
}

} // namespace tarnwick
