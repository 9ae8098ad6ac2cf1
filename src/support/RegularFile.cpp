/*
 * Opens a path once, checks the open descriptor rather than the path, and then reads through that
 * same descriptor. The constructor leaves either an open file or a reason; readAtMost() is
 * copyAtMost() into memory, so both share one size limit and one way of failing. Reading moves the
 * file position, so a second call goes on where the first stopped.
 */
#include "support/RegularFile.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

RegularFile::RegularFile(const QString& path) : m_path(path)
{
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        m_reason = qt_error_string(errno);
        return;
    }
    struct stat info { };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_reason = QStringLiteral("Not a regular file");
        ::close(descriptor);
        return;
    }
    m_size = info.st_size;
    // Unbuffered: every byte is read once, straight into the caller's buffer.
    if (!m_file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        m_reason = m_file.errorString();
        ::close(descriptor);
    }
}

QString RegularFile::errorText() const
{
    // Both values go into one arg() call, so a "%2" within the path is not taken for a place to
    // fill.
    return QStringLiteral("The file \"%1\" couldn't be read: %2").arg(m_path, m_reason);
}

std::optional<QByteArray> RegularFile::readAtMost(qint64 maxBytes)
{
    QByteArray content;
    // Only a hint: a file that reports 0 bytes still grows the array, and a huge one reserves no
    // more than `maxBytes`.
    content.reserve(static_cast<qsizetype>(std::clamp<qint64>(m_size, 0, maxBytes)));
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    if (!copyAtMost(buffer, maxBytes))
        return std::nullopt;
    buffer.close();
    return content;
}

std::optional<qint64> RegularFile::copyAtMost(QIODevice& destination, qint64 maxBytes)
{
    if (!isOpen())
        return std::nullopt;
    std::array<char, 64 * 1024> chunk;
    qint64 copied = 0;
    for (;;) {
        const qint64 got = m_file.read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (got < 0) {
            m_reason = m_file.errorString();
            return std::nullopt;
        }
        if (got == 0)
            return copied;
        // Subtracting cannot overflow, as `copied` never exceeds `maxBytes`. With a limit of
        // 100000, after 65536 bytes a chunk over 34464 is refused before it is written; the
        // earlier bytes stay in the destination.
        if (got > maxBytes - copied) {
            m_reason = QStringLiteral("The file is larger than expected");
            return std::nullopt;
        }
        if (destination.write(chunk.data(), got) != got) {
            m_reason = destination.errorString();
            return std::nullopt;
        }
        copied += got;
    }
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    RegularFile file(path);
    // A file that did not open may pass here with size 0; readAtMost() then gives nothing. It also
    // catches growth after opening.
    if (file.size() > maxBytes)
        return std::nullopt;
    return file.readAtMost(maxBytes);
}

} // namespace tarnwick
