#include "KeyChords.h"

#include <QString>
#include <QTest>

namespace test {

namespace {

QString typedText(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (key < Qt::Key_A || key > Qt::Key_Z)
        return {};
    const int letter = key - Qt::Key_A;
    if (modifiers.testFlag(Qt::ControlModifier))
        return QString(QChar(letter + 1));
    return QString(QChar((modifiers.testFlag(Qt::ShiftModifier) ? u'A' : u'a') + letter));
}

} // namespace

void pressChord(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const QString text = typedText(key, modifiers);
    // The shortcut override first, as a window system key press brings it.
    QTest::simulateEvent(&widget, true, key, modifiers, text, false);
    QTest::simulateEvent(&widget, false, key, modifiers, text, false);
}

} // namespace test
