#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

class QIODevice;

namespace tarnwick {

// A regular file open for reading. Opening never waits on a FIFO or a device, and anything but a
// regular file is refused, so a path swapped for a special file after a check cannot block.
class RegularFile {
public:
    explicit RegularFile(const QString& path);

    bool isOpen() const { return m_file.isOpen(); }
    // Its size when it was opened; it may change meanwhile.
    qint64 size() const { return m_size; }
    // Why opening, reading or copying failed: names the file and gives the reason.
    QString errorText() const;

    // The rest of the content when it is at most `maxBytes` long; nothing when there is more, when
    // a read fails or when the file is not open.
    std::optional<QByteArray> readAtMost(qint64 maxBytes);
    // Copies the rest of the content into `destination` and gives the number of bytes copied, but
    // writes no more than `maxBytes`: nothing when there is more, when a read or write fails or
    // when the file is not open.
    std::optional<qint64> copyAtMost(QIODevice& destination, qint64 maxBytes);

private:
    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    QString m_reason;
};

// The content of the regular file at `path` when it has at most `maxBytes` bytes. A missing or
// unreadable file, a directory, a FIFO, a device or a larger file gives no value; nothing here
// blocks on a special file.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

} // namespace tarnwick
