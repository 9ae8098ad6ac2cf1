/*
 * Recognises the standard editing shortcuts and carries them out on a widget. A key press is first
 * reduced to a letter and then, with its modifiers, to a command. Text widgets are driven through
 * their own methods, with checks for read-only state and undo history, while other widgets are
 * asked by slot name through Qt's meta-object system. For a window, the focus widget comes first
 * and its ancestors after it, until one carries the command out.
 */
#include "conversation/keys/StandardTextEditingCommand.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace tarnwick::TarnwickKeyCommands {

namespace {

// The slot a widget other than a text widget offers for a command; none for undo and redo.
const char* slotSignature(StandardTextEditingCommand command)
{
    // These strings are looked up at run time, so they must match Qt's normalised form exactly: no
    // spaces and no argument names.
    switch (command) {
    case StandardTextEditingCommand::copy:
        return "copy()";
    case StandardTextEditingCommand::cut:
        return "cut()";
    case StandardTextEditingCommand::paste:
        return "paste()";
    case StandardTextEditingCommand::selectAll:
        return "selectAll()";
    case StandardTextEditingCommand::undo:
    case StandardTextEditingCommand::redo:
        return nullptr;
    }
    return nullptr;
}

bool invokeSlot(StandardTextEditingCommand command, QWidget& widget)
{
    const char* signature = slotSignature(command);
    if (!signature)
        return false;
    // The lookup uses the widget's most derived class and includes inherited methods, so a
    // subclass needs only to declare the slot to take part.
    const int index = widget.metaObject()->indexOfMethod(signature);
    if (index < 0)
        return false;
    // A direct call has finished by the time this returns. The result says whether the method
    // could be called, not whether it had anything to copy or paste.
    return widget.metaObject()->method(index).invoke(&widget, Qt::DirectConnection);
}

bool changesText(StandardTextEditingCommand command)
{
    // Written as an exclusion, so undo and redo count as changes and are refused on a read-only
    // widget. A newly added command would count as a change too.
    return command != StandardTextEditingCommand::copy && command != StandardTextEditingCommand::selectAll;
}

// One text widget class, seen through the operations the commands need.
template <typename Edit> bool performOnText(StandardTextEditingCommand command, Edit& edit, bool canUndo, bool canRedo)
{
    // The undo state is passed in because the widget classes keep it in different places: a line
    // edit has it itself, the two multi-line edits have it in their document.
    if (edit.isReadOnly() && changesText(command))
        return false;
    switch (command) {
    case StandardTextEditingCommand::copy:
        // Reported as done even with nothing selected, so the shortcut is used up and does not
        // travel on to another widget.
        edit.copy();
        return true;
    case StandardTextEditingCommand::cut:
        edit.cut();
        return true;
    case StandardTextEditingCommand::paste:
        edit.paste();
        return true;
    case StandardTextEditingCommand::selectAll:
        edit.selectAll();
        return true;
    case StandardTextEditingCommand::undo:
        if (!canUndo)
            return false;
        edit.undo();
        return true;
    case StandardTextEditingCommand::redo:
        if (!canRedo)
            return false;
        edit.redo();
        return true;
    }
    return false;
}

// Carries the command out when the widget is a text widget; none when it is not one.
std::optional<bool> performOnTextWidget(StandardTextEditingCommand command, QWidget& widget)
{
    // The casts accept subclasses too, so a QTextBrowser is handled here as a QTextEdit.
    if (auto* edit = qobject_cast<QTextEdit*>(&widget)) {
        const QTextDocument& document = *edit->document();
        return performOnText(command, *edit, document.isUndoAvailable(), document.isRedoAvailable());
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(&widget)) {
        const QTextDocument& document = *edit->document();
        return performOnText(command, *edit, document.isUndoAvailable(), document.isRedoAvailable());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(&widget))
        return performOnText(command, *edit, edit->isUndoAvailable(), edit->isRedoAvailable());
    return std::nullopt;
}

} // namespace

std::optional<QChar> characterIgnoringModifiers(int key, const QString& text)
{
    // Qt's codes for A to Z are consecutive: Key_C is 2 past Key_A, which gives 'a' + 2 = 'c'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(u'a' + (key - Qt::Key_A));
    // Reached for letters outside A to Z. With Ctrl held the text can be a control character,
    // which is not a letter and yields none.
    if (text.size() == 1 && text.front().isLetter())
        return text.front().toLower();
    return std::nullopt;
}

std::optional<StandardTextEditingCommand> standardTextEditingCommand(
    QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (type != QEvent::KeyPress)
        return std::nullopt;
    const std::optional<QChar> character = characterIgnoringModifiers(key, text);
    if (!character)
        return std::nullopt;
    // What remains is compared for equality, so one further modifier, as in Ctrl+Alt+C, makes the
    // press no editing shortcut.
    const Qt::KeyboardModifiers flags = modifiers & ~Qt::KeypadModifier;
    // Handled before the plain Ctrl test, which would reject Shift. Ctrl+Shift+C ends here with
    // none.
    if (flags == (Qt::ControlModifier | Qt::ShiftModifier))
        return *character == u'z' ? std::optional(StandardTextEditingCommand::redo) : std::nullopt;
    if (flags != Qt::ControlModifier)
        return std::nullopt;
    switch (character->unicode()) {
    case u'a':
        return StandardTextEditingCommand::selectAll;
    case u'c':
        return StandardTextEditingCommand::copy;
    case u'v':
        return StandardTextEditingCommand::paste;
    case u'x':
        return StandardTextEditingCommand::cut;
    case u'z':
        return StandardTextEditingCommand::undo;
    default:
        return std::nullopt;
    }
}

std::optional<StandardTextEditingCommand> standardTextEditingCommand(const QKeyEvent& event)
{
    return standardTextEditingCommand(event.type(), event.key(), event.modifiers(), event.text());
}

bool perform(StandardTextEditingCommand command, QWidget& responder)
{
    // The condition tests whether there is an answer, not whether it is true. A read-only text
    // edit answers false, and that must be returned: falling through would find its paste() slot
    // by name and skip the read-only check.
    if (const std::optional<bool> performed = performOnTextWidget(command, responder))
        return *performed;
    return invokeSlot(command, responder);
}

bool performStandardTextEditingKeyEquivalentIfNeeded(QWidget& window, const QKeyEvent& event)
{
    // Without a recognised command the answer is false, which leaves the key to the caller.
    const std::optional<StandardTextEditingCommand> command = standardTextEditingCommand(event);
    if (!command)
        return false;
    QWidget* responder = window.focusWidget();
    if (responder) {
        // A text widget's refusal ends the search, so Ctrl+V in a read-only field is not passed to
        // an ancestor that has a paste() slot.
        if (const std::optional<bool> performed = performOnTextWidget(*command, *responder))
            return *performed;
        if (invokeSlot(*command, *responder))
            return true;
    }
    // Along the chain of ancestors, as an action sent without a target would travel.
    for (QWidget* widget = responder ? responder->parentWidget() : &window; widget;
         widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        // The walk starts at the parent, the focus widget having been tried already, or at the
        // window when nothing has focus. It ends after the first widget that is a window, so a
        // dialog's shortcut does not reach the window that owns it. For undo and redo there is no
        // slot name, so the walk finds nothing.
        if (invokeSlot(*command, *widget))
            return true;
    }
    return false;
}

} // namespace tarnwick::TarnwickKeyCommands
