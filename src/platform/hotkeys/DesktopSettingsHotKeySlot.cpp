/*
 * Builds the text that tells the user which command to bind: capture has its own option, any other
 * purpose gets the quick chat one, and commandNotice puts the result in place of %1.
 */
#include "platform/hotkeys/DesktopSettingsHotKeySlot.h"

namespace tarnwick {

QString DesktopSettingsHotKeySlot::command(TarnwickHotKeyPurpose purpose)
{
    return purpose == TarnwickHotKeyPurpose::capture ? QStringLiteral("tarnwick --capture")
                                                     : QStringLiteral("tarnwick --quick-chat");
}

QString DesktopSettingsHotKeySlot::commandNotice(TarnwickHotKeyPurpose purpose)
{
    return QStringLiteral("Set this shortcut in your desktop's keyboard settings: run %1").arg(command(purpose));
}

} // namespace tarnwick
