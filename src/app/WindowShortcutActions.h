#pragma once

#include <QList>
#include <QObject>

class QAction;
class QWindow;

namespace tarnwick {

// Makes application-wide shortcuts work in every window of the application. Qt runs an action's
// shortcut only while a visible widget holds the action, and a tray application has no window
// that is always there, so each window that becomes active is given the actions. A window's own
// shortcut for the same keys comes first: Qt would run neither of two.
class WindowShortcutActions final : public QObject {
public:
    WindowShortcutActions(QList<QAction*> actions, QObject* parent);

private:
    void adopt(QWindow* window);

    QList<QAction*> m_actions;
};

} // namespace tarnwick
