#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tarnwick {

// The content of the regular file at `path` when it has at most `maxBytes` bytes. A missing or
// unreadable file, a directory, a FIFO, a device or a larger file gives no value; nothing here
// blocks on a special file.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

// `bytes` as text when they are valid UTF-8.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

} // namespace tarnwick
