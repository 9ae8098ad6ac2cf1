#pragma once

#include <QEvent>
#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;
class QWidget;

namespace tarnwick {

// The editing shortcuts the conversation surfaces perform themselves, Ctrl standing for the
// command key: Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+A, Ctrl+Z and Ctrl+Shift+Z.
enum class StandardTextEditingCommand { copy, cut, paste, selectAll, undo, redo };

namespace TarnwickKeyCommands {

// The key's letter, lower-cased, whatever the modifiers and Caps Lock: from Qt's key code for the
// Latin letters, else from the typed text. None when the key types no letter.
std::optional<QChar> characterIgnoringModifiers(int key, const QString& text);

// The command a key event selects: only key presses; the modifiers without the keypad flag must be
// exactly Ctrl (a, c, v, x, z) or Ctrl+Shift (z). Caps Lock makes no difference.
std::optional<StandardTextEditingCommand> standardTextEditingCommand(
    QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text);
std::optional<StandardTextEditingCommand> standardTextEditingCommand(const QKeyEvent& event);

// Carries the command out on `responder`; true when it was carried out. A text widget (a text
// edit, plain text edit or line edit) copies and selects all always, but cuts, pastes, undoes and
// redoes only while editable; undo and redo need something to undo or redo. Another widget
// carries out copy, cut, paste and select all when it has a slot of that name (copy(), cut(),
// paste(), selectAll()); it has nothing to undo.
bool perform(StandardTextEditingCommand command, QWidget& responder);

// A window's own handling of the editing shortcuts, tried before its focus widget sees the key.
// The focus widget decides alone when it is a text widget; otherwise it is tried first and then,
// for copy, cut, paste and select all, its ancestors up to the window. True when handled.
bool performStandardTextEditingKeyEquivalentIfNeeded(QWidget& window, const QKeyEvent& event);

} // namespace TarnwickKeyCommands

} // namespace tarnwick
