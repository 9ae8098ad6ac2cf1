#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick {

// What reading a file that only its owner may have written gave.
struct TrustedFileRead {
    enum class Outcome { read, missing, refused };

    Outcome outcome = Outcome::missing;
    QByteArray content; // for read
    QString reason; // for refused: why the file was not read
};

// Reads `path` only when nobody but `userID` or root can have written it: a regular file owned by
// one of them, in a folder owned by one of them, neither writable by group or others. A symbolic
// link is judged by its target and the target's folder. The checks are made on the open file and
// folder, so a path swapped meanwhile cannot slip through, and nothing blocks on a FIFO or device.
// A larger file than `maxBytes` is refused.
TrustedFileRead readTrustedFile(const QString& path, qint64 maxBytes, uint userID);

} // namespace tarnwick
