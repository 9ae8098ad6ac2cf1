#pragma once

#include <QChar>

class QKeyEvent;

namespace tarnwick::TarnwickKeyCommands {

// Ctrl with the letter `character` (lower case) and nothing else, Caps Lock making no difference:
// the overlay's Ctrl+O and Ctrl+N.
bool isCommandShortcut(const QKeyEvent& event, QChar character);

// Ctrl+W with Caps Lock off: a main window closes only then.
bool isCloseWindowShortcut(const QKeyEvent& event);

} // namespace tarnwick::TarnwickKeyCommands
