/*
 * Reads a file only after checking who can write it and the folder that holds it.
 * readTrustedFile() makes the path absolute and hands it to readNamed(), which opens the folder,
 * looks at the name inside it and checks the folder. A link makes readNamed() call itself for the
 * target; a file goes to readOpenFile(), which checks the open descriptor and reads from it. Each
 * step ends with the content, a missing file or a refusal with its reason.
 */
#include "support/TrustedFile.h"

#include "support/FileDescriptor.h"
#include "support/PrivateGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

// Links followed from one name before it is refused, as a loop would never end.
constexpr int maximumLinks = 8;

// How reasons name what they are about: the candidate itself, or a link's target.
struct Subject {
    QString it;
    QString folder;
};

TrustedFileRead refused(const QString& reason, const QString& narrowable = {})
{
    return {TrustedFileRead::Outcome::refused, {}, reason, narrowable};
}

QString systemReason(int error)
{
    return qt_error_string(error);
}

bool isMissing(int error)
{
    // ENOTDIR counts too: when a part of the path is a plain file, nothing can exist below it.
    return error == ENOENT || error == ENOTDIR;
}

// Why someone other than `userID` or root may write what `info` describes, or nothing.
std::optional<TrustedFileRead> writeProblem(
    const struct stat& info, uint userID, const QString& subject, const QString& path)
{
    // Comes before the mode bits, because an owner can change those at will.
    if (info.st_uid != userID && info.st_uid != 0)
        return refused(QStringLiteral("%1 belongs to another user").arg(subject));
    const bool othersWrite = (info.st_mode & S_IWOTH) != 0;
    // The account lookups run only when the group bit is set. A 0664 file of user 1000 passes if
    // its group is that user's private group; 0666 never does.
    const bool groupWrites = (info.st_mode & S_IWGRP) != 0 && !isPrivateGroupOf(info.st_gid, userID);
    // The path is handed back only when the user owns the file or folder, since the user could not
    // change the mode of one that belongs to root.
    if (othersWrite || groupWrites)
        return refused(
            QStringLiteral("%1 is writable by other users").arg(subject), info.st_uid == userID ? path : QString());
    return std::nullopt;
}

TrustedFileRead readOpenFile(
    const FileDescriptor& file, qint64 maxBytes, uint userID, const Subject& subject, const QString& path)
{
    struct stat fileInfo { };
    if (::fstat(file.get(), &fileInfo) != 0)
        return refused(QStringLiteral("%1 cannot be opened: %2").arg(subject.it, systemReason(errno)));
    if (!S_ISREG(fileInfo.st_mode))
        return refused(QStringLiteral("%1 is not a regular file").arg(subject.it));
    if (std::optional<TrustedFileRead> problem = writeProblem(fileInfo, userID, subject.it, path))
        return *problem;
    if (fileInfo.st_size > maxBytes)
        return refused(QStringLiteral("%1 is larger than %2 bytes").arg(subject.it).arg(maxBytes));

    // One byte more than allowed tells a file that grew after the check.
    QByteArray content(static_cast<qsizetype>(std::min<qint64>(fileInfo.st_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype length = 0;
    // One read may return less than asked for, so the loop goes on until the end of the file or a
    // full buffer; an interrupted read is repeated.
    while (length < content.size()) {
        const ssize_t got = ::read(file.get(), content.data() + length, static_cast<size_t>(content.size() - length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(QStringLiteral("%1 cannot be read: %2").arg(subject.it, systemReason(errno)));
        if (got == 0)
            break;
        length += got;
    }
    // With a limit of 100 and a file of 100 bytes the buffer holds 101, so a length of 101 means
    // the file has grown.
    if (length > maxBytes)
        return refused(QStringLiteral("%1 is larger than %2 bytes").arg(subject.it).arg(maxBytes));
    content.truncate(length);
    return {TrustedFileRead::Outcome::read, std::move(content), {}, {}};
}

TrustedFileRead readNamed(const QString& path, qint64 maxBytes, uint userID, const Subject& subject, int links)
{
    const QFileInfo named(path);
    const QString folderPath = named.path();
    const QByteArray name = QFile::encodeName(named.fileName());
    // Later steps look the name up relative to this descriptor, so they concern the same folder
    // even if its path is swapped.
    const FileDescriptor folder(::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return isMissing(errno)
            ? TrustedFileRead {}
            : refused(QStringLiteral("%1 cannot be opened: %2").arg(subject.folder, systemReason(errno)));
    struct stat entry { };
    // A path such as "/" has no file name and counts as missing. This comes before the folder's
    // check, so an absent file is reported as missing whatever the folder's permissions.
    if (name.isEmpty() || ::fstatat(folder.get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return name.isEmpty() || isMissing(errno)
            ? TrustedFileRead {}
            : refused(QStringLiteral("%1 cannot be opened: %2").arg(subject.it, systemReason(errno)));

    // The folder that holds the name decides what the name stands for.
    struct stat folderInfo { };
    if (::fstat(folder.get(), &folderInfo) != 0)
        return refused(QStringLiteral("%1 cannot be opened: %2").arg(subject.folder, systemReason(errno)));
    if (std::optional<TrustedFileRead> problem = writeProblem(folderInfo, userID, subject.folder, folderPath))
        return *problem;

    if (S_ISLNK(entry.st_mode)) {
        if (entry.st_uid != userID && entry.st_uid != 0)
            return refused(QStringLiteral("%1 is a link that belongs to another user").arg(subject.it));
        // `links` counts the links already followed: eight are followed, a ninth is refused.
        if (links >= maximumLinks)
            return refused(QStringLiteral("%1 goes through too many links").arg(subject.it));
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length
            = ::readlinkat(folder.get(), name.constData(), target.data(), static_cast<size_t>(target.size()));
        // readlinkat() cuts a long target without an error and adds no terminator, so a completely
        // filled buffer may hold only part of it.
        if (length < 0 || length >= target.size())
            return refused(QStringLiteral("%1 is a link that cannot be read").arg(subject.it));
        target.truncate(length);
        // A relative target starts from the link's folder: "../d" in /a/b gives /a/d. An absolute
        // one stays as it is.
        const QString targetPath = QDir::cleanPath(QDir(folderPath).absoluteFilePath(QFile::decodeName(target)));
        // The target goes through all the same checks, its own folder included, and reasons now
        // name the target.
        return readNamed(targetPath, maxBytes, userID,
            {QStringLiteral("its link target %1").arg(targetPath),
                QStringLiteral("the folder of its link target %1").arg(targetPath)},
            links + 1);
    }

    // O_NONBLOCK: a FIFO must not wait for a writer; O_NOFOLLOW: a link put there meanwhile is refused.
    const FileDescriptor file(::openat(folder.get(), name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    // The entry may have been removed since fstatat(), which still counts as missing.
    if (file.get() < 0)
        return isMissing(errno)
            ? TrustedFileRead {}
            : refused(QStringLiteral("%1 cannot be opened: %2").arg(subject.it, systemReason(errno)));
    return readOpenFile(file, maxBytes, userID, subject, path);
}

} // namespace

TrustedFileRead readTrustedFile(const QString& path, qint64 maxBytes, uint userID)
{
    // The two words complete the reasons, as in "its folder is writable by other users".
    return readNamed(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), maxBytes, userID,
        {QStringLiteral("it"), QStringLiteral("its folder")}, 0);
}

} // namespace tarnwick
