#include "conversation/keys/SurfaceCommandShortcuts.h"

#include "conversation/keys/StandardTextEditingCommand.h"

#include <QKeyEvent>

namespace tarnwick::TarnwickKeyCommands {
namespace {

// The Caps Lock bit of the native modifier state (X11's Lock mask, which xkb uses on Wayland too).
constexpr quint32 capsLockState = 0x2;

} // namespace

bool isCommandShortcut(const QKeyEvent& event, QChar character)
{
    if (event.type() != QEvent::KeyPress || (event.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    return characterIgnoringModifiers(event.key(), event.text()) == character;
}

bool isCloseWindowShortcut(const QKeyEvent& event)
{
    return isCommandShortcut(event, u'w') && (event.nativeModifiers() & capsLockState) == 0;
}

} // namespace tarnwick::TarnwickKeyCommands
