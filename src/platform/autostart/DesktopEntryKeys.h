#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

namespace tarnwick {

// The raw values of the "[Desktop Entry]" group of a desktop entry file's content, by key; nothing
// when the content is not UTF-8 or has no such group, as launchers then ignore the file.
std::optional<QHash<QString, QString>> desktopEntryKeys(QByteArrayView content);

} // namespace tarnwick
