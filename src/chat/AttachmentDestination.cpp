/*
 * Creates files under a caller's preferred name without letting that name escape the target folder
 * or collide with a file already there. The name is first reduced to a single path component, then
 * tried as it stands and with rising numbers until an exclusive open succeeds.
 */
#include "chat/AttachmentDestination.h"

#include "model/AttachmentMIMEType.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Gives up on a folder that somehow holds this many files of one name.
constexpr int maxNumberedNames = 10000;

} // namespace

QString safeAttachmentFileName(const QString& name)
{
    QString safe = name;
    // Separators are replaced rather than cut at, so "../x" becomes ".._x" and stays in one
    // folder.
    for (QChar& character : safe) {
        if (character.category() == QChar::Other_Control || character == u'/' || character == u'\\')
            character = u'_';
    }
    if (safe.isEmpty() || safe == u"." || safe == u"..")
        return QStringLiteral("attachment");
    return safe;
}

std::optional<CreatedFile> createUniqueFile(const QString& folder, const QString& preferredFilename)
{
    const QString name = safeAttachmentFileName(preferredFilename);
    const QString extension = AttachmentMIMEType::pathExtension(name);
    // For "photo.png" the stem is "photo", giving "photo-1.png" as the second candidate.
    const QString stem = extension.isEmpty() ? name : name.chopped(extension.size() + 1);
    const QDir directory(folder);
    for (int number = 0; number <= maxNumberedNames; ++number) {
        QString candidate = name;
        if (number > 0) {
            candidate = stem + u'-' + QString::number(number);
            if (!extension.isEmpty())
                candidate += u'.' + extension;
        }
        const QString path = directory.filePath(candidate);
        // O_EXCL makes the existence test and the creation one step, so another process cannot
        // slip in between them.
        const int descriptor
            = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            // Only a taken name is worth another number; a missing folder or denied permission
            // would fail the same way each time.
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        auto file = std::make_unique<QFile>(path);
        if (!file->open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            QFile::remove(path);
            return std::nullopt;
        }
        return CreatedFile {path, std::move(file)};
    }
    return std::nullopt;
}

} // namespace tarnwick
