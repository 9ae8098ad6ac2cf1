#pragma once

#include <QtGlobal>

namespace tarnwick {

// What a global shortcut does: start a capture, or show and hide Quick Chat.
enum class TarnwickHotKeyPurpose { capture, overlay };

// The identifier of the purpose's hot key: its position plus one.
constexpr quint32 eventHotKeyID(TarnwickHotKeyPurpose purpose)
{
    return purpose == TarnwickHotKeyPurpose::capture ? 1 : 2;
}

} // namespace tarnwick
