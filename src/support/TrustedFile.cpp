#include "support/TrustedFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

class Descriptor {
public:
    explicit Descriptor(int value) : m_value(value) { }
    ~Descriptor()
    {
        if (m_value >= 0)
            ::close(m_value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_value; }

private:
    int m_value;
};

TrustedFileRead refused(const QString& reason)
{
    return {TrustedFileRead::Outcome::refused, {}, reason};
}

bool isOwnedBy(const struct stat& info, uint userID)
{
    return info.st_uid == userID || info.st_uid == 0;
}

bool isWritableByOthers(const struct stat& info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

QString systemReason(int error)
{
    return qt_error_string(error);
}

} // namespace

TrustedFileRead readTrustedFile(const QString& path, qint64 maxBytes, uint userID)
{
    // Resolving first lets the folder check apply to the folder that holds the content.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QFileInfo targetInfo(target);

    const Descriptor folder(
        ::open(QFile::encodeName(targetInfo.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderInfo { };
    if (folder.get() < 0 || ::fstat(folder.get(), &folderInfo) != 0)
        return refused(QStringLiteral("its folder cannot be opened: %1").arg(systemReason(errno)));
    if (!isOwnedBy(folderInfo, userID))
        return refused(QStringLiteral("its folder belongs to another user"));
    if (isWritableByOthers(folderInfo))
        return refused(QStringLiteral("its folder is writable by group or others"));

    // O_NONBLOCK: a FIFO must not wait for a writer; O_NOFOLLOW: the name was resolved above.
    const Descriptor file(::openat(folder.get(), QFile::encodeName(targetInfo.fileName()).constData(),
        O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0 && errno == ENOENT)
        return {};
    struct stat fileInfo { };
    if (file.get() < 0 || ::fstat(file.get(), &fileInfo) != 0)
        return refused(QStringLiteral("it cannot be opened: %1").arg(systemReason(errno)));
    if (!S_ISREG(fileInfo.st_mode))
        return refused(QStringLiteral("it is not a regular file"));
    if (!isOwnedBy(fileInfo, userID))
        return refused(QStringLiteral("it belongs to another user"));
    if (isWritableByOthers(fileInfo))
        return refused(QStringLiteral("it is writable by group or others"));
    if (fileInfo.st_size > maxBytes)
        return refused(QStringLiteral("it is larger than %1 bytes").arg(maxBytes));

    // One byte more than allowed tells a file that grew after the check.
    QByteArray content(static_cast<qsizetype>(std::min<qint64>(fileInfo.st_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype length = 0;
    while (length < content.size()) {
        const ssize_t got = ::read(file.get(), content.data() + length, static_cast<size_t>(content.size() - length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(QStringLiteral("it cannot be read: %1").arg(systemReason(errno)));
        if (got == 0)
            break;
        length += got;
    }
    if (length > maxBytes)
        return refused(QStringLiteral("it is larger than %1 bytes").arg(maxBytes));
    content.truncate(length);
    return {TrustedFileRead::Outcome::read, std::move(content), {}};
}

} // namespace tarnwick
