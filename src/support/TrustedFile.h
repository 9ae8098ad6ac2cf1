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
    // For refused: the file or folder of the user's own whose write permission for group and
    // others let the file be refused; empty when narrowing it would not help.
    QString narrowable;
};

// Reads `path` only when nobody but `userID` or root can have written it, as OpenSSH trusts its
// own files: a regular file owned by one of them in a folder owned by one of them, neither writable
// by others nor by a group other than the user's private group. A name is checked where it stands:
// a symbolic link is followed only when its folder and the link itself pass, and then its target
// and the target's folder must pass too. The checks are made on the open file and folders, so a
// path swapped meanwhile cannot slip through, and nothing blocks on a FIFO or device. A larger
// file than `maxBytes` is refused.
TrustedFileRead readTrustedFile(const QString& path, qint64 maxBytes, uint userID);

} // namespace tarnwick
