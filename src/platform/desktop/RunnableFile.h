#pragma once

#include <QString>

namespace tarnwick {

// Whether opening the file would run something instead of showing it: a desktop entry, a file
// with an execute bit, or a program or script by its content type. Follows symbolic links.
bool isRunnableFile(const QString& path);

} // namespace tarnwick
