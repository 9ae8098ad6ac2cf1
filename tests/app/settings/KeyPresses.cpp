/*
 * Sends key events directly to the focused widget, with no X server involved in the delivery.
 */
#include "KeyPresses.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarnwick::test {

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 xKeycode)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the keyboard focus";
    // True means a shortcut used up the key, in which case the widget must see neither press nor
    // release.
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers))
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, xKeycode, 0, 0);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, xKeycode, 0, 0);
    QApplication::sendEvent(target, &release);
}

} // namespace tarnwick::test
