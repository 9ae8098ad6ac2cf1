/*
 * Turns the contents of a drop or paste into attachments, each backed by a copy in the folder of
 * its conversation. Local files are deduplicated, then checked one at a time for type, kind of
 * file and size before being copied; without local files, a pasted image is encoded as PNG
 * instead. Both routes take their folder from conversationFolder() and their file from
 * createUniqueFile(), and both delete the new file when a later step fails. Removal works on the
 * whole folder, so it relies on the same session ID always giving the same path.
 */
#include "chat/AttachmentImportService.h"

#include "chat/AttachmentDestination.h"
#include "chat/PNGData.h"
#include "model/AttachmentMIMEType.h"
#include "support/ImageFormat.h"
#include "support/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QSet>
#include <QStandardPaths>

namespace tarnwick {

namespace {

using Kind = ConversationAttachment::Kind;

// The kind decides which size limits apply and whether the copy must decode as an image.
struct AttachmentType {
    Kind kind;
    QString mimeType;
};

// Judges by extension alone, in any letter case. Image extensions are tested first, so one found
// in both lists counts as an image; no value means the type is refused.
std::optional<AttachmentType> attachmentType(const QString& name)
{
    const QString extension = AttachmentMIMEType::pathExtension(name).toLower();
    if (AttachmentMIMEType::imageExtensions().contains(extension)) {
        const QString platform = AttachmentMIMEType::platformMIMEType(extension);
        if (!platform.isEmpty() && platform != u"application/octet-stream")
            return AttachmentType {Kind::image, platform};
        // Used when the platform knows no specific type: "jpg" gives "image/jpeg", while other
        // extensions are appended unchanged.
        return AttachmentType {
            Kind::image, QStringLiteral("image/") + (extension == u"jpg" ? QStringLiteral("jpeg") : extension)};
    }
    if (AttachmentMIMEType::supportedInputFileExtensions().contains(extension))
        return AttachmentType {Kind::file, AttachmentMIMEType::mimeTypeForExtension(extension)};
    return std::nullopt;
}

// Local files only, each once by its resolved path, in the order given.
QList<QUrl> uniqueFileURLsPreservingOrder(const QList<QUrl>& urls)
{
    QList<QUrl> unique;
    QSet<QString> seen;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        const QString canonical = info.canonicalFilePath();
        // The canonical path is empty for a file that does not exist. The cleaned absolute path
        // then serves as key; otherwise all missing files would share the empty key and only the
        // first would get an error message.
        const QString key = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
        if (!seen.contains(key)) {
            seen.insert(key);
            // The URL is kept as given, not resolved, so a dropped link later shows its own name.
            unique.append(url);
        }
    }
    return unique;
}

QString displayName(const QUrl& url)
{
    // Cleaning drops a trailing "/", without which "/tmp/report.pages/" would yield an empty file
    // name. The root folder still has none and gets the fallback.
    const QString name = QFileInfo(QDir::cleanPath(url.toLocalFile())).fileName();
    return name.isEmpty() ? QStringLiteral("attachment") : name;
}

// Copies the regular file at `source` into `destination` without blocking on a special file. A
// file that grew since `checkedSize` was read is refused, so the limits hold for what is copied.
std::optional<qint64> copyRegularFile(const QString& source, qint64 checkedSize, QFile& destination)
{
    RegularFile input(source);
    const std::optional<qint64> copied = input.copyAtMost(destination, checkedSize);
    // QFile buffers its writes, so a full disk may show only at the flush; the copy counts as
    // complete only after it.
    if (!copied || !destination.flush())
        return std::nullopt;
    return copied;
}

// Decoded by the reader of the format its bytes show, never by its name: a file named ".png" that
// holds SVG would have Qt's SVG reader follow references to other files. Qt's image allocation limit
// stays in force, so a decompression bomb simply does not load.
QImage loadImage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Peeking leaves the read position at the start, where the reader below must begin.
    const std::optional<QByteArray> format = sniffedImageFormat(file.peek(imageSignatureBytes));
    if (!format)
        return {};
    QImageReader reader(&file, *format);
    // With detection left on, the reader could choose another format handler than the one named
    // here.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The name whose extension gives the type: a symbolic link's target's, so that a link named
// "photo.png" to any other file is not taken for an image.
QString typeName(const QString& source, const QString& name)
{
    const QFileInfo info(source);
    if (!info.isSymLink())
        return name;
    const QString target = info.canonicalFilePath();
    // A dangling link has no canonical path. Its own name is used for the type, and
    // importFileURLs() still refuses it because isFile() is false.
    return target.isEmpty() ? name : QFileInfo(target).fileName();
}

} // namespace

AttachmentImportService::AttachmentImportService(DirectoryProvider attachmentDirectoryProvider)
    : m_attachmentDirectoryProvider(std::move(attachmentDirectoryProvider))
{
}

AttachmentImportResult AttachmentImportService::importAttachments(
    const QMimeData& pasteboard, const QUuid& sessionID, qint64 existingInputFileBytes) const
{
    const QList<QUrl> urls = uniqueFileURLsPreservingOrder(pasteboard.urls());
    // Only local files block the image route: a drop holding just a web address and image data
    // continues below.
    if (!urls.isEmpty())
        return importFileURLs(urls, sessionID, existingInputFileBytes);

    const QImage image = pasteboard.hasImage() ? qvariant_cast<QImage>(pasteboard.imageData()) : QImage();
    // The default result has `handled` false, which tells the caller that there was nothing to
    // import.
    if (image.isNull())
        return {};
    AttachmentImportResult result {.handled = true, .attachments = {}, .errorMessages = {}};
    if (auto attachment = importPastedImage(image, sessionID))
        result.attachments.append(std::move(*attachment));
    else
        result.errorMessages.append(QStringLiteral("Could not import the pasted image."));
    return result;
}

// Handles each item independently: a refusal adds its message and moves on, so one bad file does
// not stop the rest. The cheap checks come first, and nothing is created on disk until an item has
// passed them.
AttachmentImportResult AttachmentImportService::importFileURLs(
    const QList<QUrl>& urls, const QUuid& sessionID, qint64 existingInputFileBytes) const
{
    AttachmentImportResult result {.handled = true, .attachments = {}, .errorMessages = {}};
    // Running total of non-image bytes, including files accepted earlier in this batch. Starting
    // from 45,000,000, a file of 5,000,000 fits; a next one of 4,000,000 would make 54,000,000 and
    // is refused, yet a later one of 2,000,000 still fits.
    qint64 fileBytes = existingInputFileBytes;
    for (const QUrl& url : urls) {
        const QString name = displayName(url);
        const QString source = url.toLocalFile();
        const std::optional<AttachmentType> type = attachmentType(typeName(source, name));
        if (!type) {
            result.errorMessages.append(QStringLiteral("%1 is not a supported attachment type.").arg(name));
            continue;
        }
        const QFileInfo info(source);
        // Only directories whose name carries a supported extension get this far; a plain folder
        // has already failed the type check.
        if (info.isDir()) {
            result.errorMessages.append(QStringLiteral("%1 is a package directory and is not supported.").arg(name));
            continue;
        }
        // Also false for missing files, pipes, sockets and devices.
        if (!info.isFile()) {
            result.errorMessages.append(QStringLiteral("Could not read %1.").arg(name));
            continue;
        }
        const qint64 size = info.size();
        // A file of exactly the limit is accepted, here and in the checks below.
        if (type->kind == Kind::image && size > maxImageBytes) {
            result.errorMessages.append(QStringLiteral("%1 exceeds the 50 MB image limit.").arg(name));
            continue;
        }
        if (type->kind == Kind::file) {
            if (size > maxFileBytes) {
                result.errorMessages.append(QStringLiteral("%1 exceeds the 10 MB file limit.").arg(name));
                continue;
            }
            if (fileBytes + size > maxConversationFileBytes) {
                result.errorMessages.append(
                    QStringLiteral("Adding %1 would exceed the 50 MB conversation file limit.").arg(name));
                continue;
            }
        }

        const std::optional<QString> folder = conversationFolder(sessionID);
        // A failure of the folder, the new file or the copy leaves the later values empty, so one
        // test below covers all three.
        std::optional<CreatedFile> copy = folder ? createUniqueFile(*folder, name) : std::nullopt;
        const std::optional<qint64> copied = copy ? copyRegularFile(source, size, *copy->file) : std::nullopt;
        if (!copied) {
            // A copy that broke off may have left a partial file; when creation itself failed
            // there is nothing to delete.
            if (copy)
                QFile::remove(copy->path);
            result.errorMessages.append(QStringLiteral("Could not import %1.").arg(name));
            continue;
        }
        // Closed before loadImage() opens the same path for reading.
        copy->file->close();

        std::optional<QImage> thumbnail;
        if (type->kind == Kind::image) {
            // Decodes the copy rather than the source, so what is checked is what the attachment
            // will hold even if the source changes meanwhile.
            QImage image = loadImage(copy->path);
            if (image.isNull()) {
                QFile::remove(copy->path);
                result.errorMessages.append(QStringLiteral("%1 is not a readable image.").arg(name));
                continue;
            }
            thumbnail = std::move(image);
        }
        result.attachments.append(ConversationAttachment {
            .id = QUuid::createUuid(),
            .kind = type->kind,
            .filename = name,
            .mimeType = type->mimeType,
            .byteCount = *copied,
            .localFileURL = QUrl::fromLocalFile(copy->path),
            .thumbnail = std::move(thumbnail),
            .isManagedLocalCopy = true,
        });
        // Adds the bytes copied, not the size seen earlier, and only once the file is accepted.
        // Images never use up this allowance.
        if (type->kind == Kind::file)
            fileBytes += *copied;
    }
    return result;
}

std::optional<ConversationAttachment> AttachmentImportService::importPastedImage(
    const QImage& image, const QUuid& sessionID) const
{
    // Encoding comes first, so an image that cannot be encoded leaves neither a folder nor a file
    // behind.
    const std::optional<QByteArray> png = pngData(image);
    if (!png)
        return std::nullopt;
    const QString name = QStringLiteral("pasted-image-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()
        + QStringLiteral(".png");
    const std::optional<QString> folder = conversationFolder(sessionID);
    std::optional<CreatedFile> file = folder ? createUniqueFile(*folder, name) : std::nullopt;
    if (!file)
        return std::nullopt;
    // A short write counts as a failure just like an error, and the incomplete file is removed.
    if (file->file->write(*png) != png->size() || !file->file->flush()) {
        QFile::remove(file->path);
        return std::nullopt;
    }
    file->file->close();
    return ConversationAttachment {
        .id = QUuid::createUuid(),
        .kind = Kind::image,
        .filename = name,
        .mimeType = QStringLiteral("image/png"),
        .byteCount = png->size(),
        .localFileURL = QUrl::fromLocalFile(file->path),
        .thumbnail = image,
        .isManagedLocalCopy = true,
    };
}

std::optional<QString> AttachmentImportService::conversationFolder(const QUuid& sessionID, bool create) const
{
    const std::optional<QString> root = m_attachmentDirectoryProvider();
    // An empty root would make the path relative to the working directory, and null session IDs
    // would all share one folder; both matter because removeConversationCopies() deletes whatever
    // this path names.
    if (!root || root->isEmpty() || sessionID.isNull())
        return std::nullopt;
    // The lower-case ID without braces is the fixed spelling that lets later imports and the
    // removal find the same folder.
    const QString folder = QDir(*root).filePath(sessionID.toString(QUuid::WithoutBraces).toLower());
    if (create && !QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

void AttachmentImportService::removeConversationCopies(const QUuid& sessionID) const
{
    // Passes false so that a conversation without attachments does not get a folder made merely to
    // be deleted.
    if (const std::optional<QString> folder = conversationFolder(sessionID, false))
        QDir(*folder).removeRecursively();
}

std::optional<QString> AttachmentImportService::defaultAttachmentDirectory()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without this check the path below would become relative to the working directory.
    if (data.isEmpty())
        return std::nullopt;
    const QString folder = QDir(data).filePath(QStringLiteral("Tarnwick/Attachments"));
    if (!QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

} // namespace tarnwick
