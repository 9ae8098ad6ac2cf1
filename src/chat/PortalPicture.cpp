/*
 * Copies a picture into a new private file after checking its source. copyPortalPicture examines
 * the open source and its first chunk before it creates the output; copyRest then writes that
 * chunk and the remainder and syncs them. One 64 KiB buffer serves both, so the first chunk must
 * be written before the next read overwrites it. Failures are returned as values.
 */
#include "chat/PortalPicture.h"

#include "support/FileDescriptor.h"
#include "support/ImageFormat.h"

#include <QFile>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace tarnwick {
namespace {

// Reads what is there up to the chunk's size; -1 on an error.
ssize_t readChunk(int descriptor, std::array<char, 64 * 1024>& chunk)
{
    // A read interrupted by a signal is repeated; 0 marks the end of the file and ends the loop in
    // copyRest.
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk.data(), chunk.size());
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool writeAll(int descriptor, const char* data, ssize_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // A write may accept only a part: if 4096 of 65536 bytes are taken, the next round starts
        // at offset 4096 with 61440 left.
        data += written;
        length -= written;
    }
    return true;
}

ScreenshotCaptureError notSaved(const QString& pngPath, int error)
{
    return ScreenshotCaptureError::screenshotToolFailed(
        QStringLiteral("Could not save the screenshot to %1: %2").arg(pngPath, qt_error_string(error)));
}

// Copies the rest of `input` after the `first` bytes already read.
std::optional<ScreenshotCaptureError> copyRest(
    int input, int output, std::array<char, 64 * 1024>& chunk, ssize_t first, const QString& pngPath)
{
    qint64 copied = 0;
    for (ssize_t got = first; got != 0; got = readChunk(input, chunk)) {
        if (got < 0)
            return ScreenshotCaptureError::unreadableImage();
        // The file may have grown since it was measured.
        copied += got;
        if (copied > maximumPortalPictureBytes)
            return ScreenshotCaptureError::unreadableImage();
        if (!writeAll(output, chunk.data(), got))
            return notSaved(pngPath, errno);
    }
    // Some write errors surface only when the data reaches the disk, and here they can still fail
    // the copy.
    if (::fsync(output) != 0)
        return notSaved(pngPath, errno);
    return std::nullopt;
}

} // namespace

std::optional<ScreenshotCaptureError> copyPortalPicture(
    const QString& source, const QString& pngPath, const std::atomic_bool& abandoned)
{
    const FileDescriptor input(
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info { };
    // Type and size are asked of the open descriptor, not the path, so they describe the very file
    // that is read.
    if (!input.isOpen() || ::fstat(input.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > maximumPortalPictureBytes)
        return ScreenshotCaptureError::unreadableImage();
    std::array<char, 64 * 1024> chunk;
    const ssize_t first = readChunk(input.get(), chunk);
    if (first < imageSignatureBytes || sniffedImageFormat(QByteArray(chunk.data(), imageSignatureBytes)) != "png")
        return ScreenshotCaptureError::unreadableImage();

    // Private from the start: the picture is never readable by others, not even for a moment.
    const QByteArray outputPath = QFile::encodeName(pngPath);
    const FileDescriptor output(
        ::open(outputPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!output.isOpen())
        return notSaved(pngPath, errno);
    std::optional<ScreenshotCaptureError> problem = copyRest(input.get(), output.get(), chunk, first, pngPath);
    // O_EXCL made the open above fail for an existing file, so this removes only what the call
    // created. An abandoned copy without a problem still returns nullopt.
    if (problem || abandoned)
        ::unlink(outputPath.constData());
    return problem;
}

} // namespace tarnwick
