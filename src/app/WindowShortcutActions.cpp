/*
 * Adds a fixed list of actions to the application's windows as they gain focus. The constructor
 * widens the actions' shortcuts to the whole application, then follows focus changes. For a
 * focused window, adopt() checks the type, finds the widget behind it and adds the actions whose
 * keys that widget does not already claim.
 */
#include "app/WindowShortcutActions.h"

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tarnwick {
namespace {

// Disabled shortcuts and those limited to a single widget do not count, so they do not keep an
// action out of the window.
bool hasOwnShortcut(const QWidget& window, const QKeySequence& keys)
{
    const QList<QShortcut*> shortcuts = window.findChildren<QShortcut*>();
    return std::any_of(shortcuts.cbegin(), shortcuts.cend(), [&keys](const QShortcut* shortcut) {
        const Qt::ShortcutContext context = shortcut->context();
        return shortcut->isEnabled() && shortcut->keys().contains(keys)
            && (context == Qt::WindowShortcut || context == Qt::ApplicationShortcut);
    });
}

} // namespace

WindowShortcutActions::WindowShortcutActions(QList<QAction*> actions, QObject* parent)
    : QObject(parent),
      m_actions(std::move(actions))
{
    for (QAction* action : std::as_const(m_actions))
        action->setShortcutContext(Qt::ApplicationShortcut);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowShortcutActions::adopt);
    // A window that already has the focus sends no change signal, so it is handled here.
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
        // A widget without a native window has a null handle, which cannot match since `window` is
        // not null.
        if (widget->windowHandle() == window) {
            for (QAction* action : std::as_const(m_actions)) {
                // A window comes here again whenever it regains focus; QWidget holds an action at
                // most once, so nothing is doubled.
                if (!hasOwnShortcut(*widget, action->shortcut()))
                    widget->addAction(action);
            }
            return;
        }
    }
}

} // namespace tarnwick
