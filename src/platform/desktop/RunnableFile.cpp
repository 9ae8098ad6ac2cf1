/*
 * Tests a path by name, then by permission, then by content type, and answers true at the first
 * match. A symbolic link is judged by its own name as well as by its target.
 */
#include "platform/desktop/RunnableFile.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace tarnwick {

namespace {

// Content types the desktop hands to an interpreter or loader rather than to a viewer.
constexpr const char16_t* runnableTypes[] = {
    u"application/x-desktop",
    u"application/x-executable",
    u"application/x-pie-executable",
    u"application/x-sharedlib",
    u"application/x-shellscript",
    u"application/x-ms-dos-executable",
    u"application/x-msdownload",
    u"application/vnd.microsoft.portable-executable",
    u"application/x-msi",
};

bool hasExecuteBit(const QFileInfo& info)
{
    return (info.permissions() & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther)) != 0;
}

} // namespace

bool isRunnableFile(const QString& path)
{
    const QFileInfo link(path);
    const QFileInfo target(link.isSymLink() ? link.symLinkTarget() : path);
    // A link "notes" to "tool.desktop" counts, and so does a link "tool.desktop" to "notes". For a
    // plain path both entries are the same file.
    for (const QFileInfo& info : {link, target}) {
        if (info.fileName().endsWith(u".desktop", Qt::CaseInsensitive))
            return true;
    }
    // Directories carry execute bits to permit entering them, hence the isFile test.
    if (target.isFile() && hasExecuteBit(target))
        return true;
    // A dangling link has no target to examine, so the link itself supplies the type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(target.exists() ? target : link);
    for (const char16_t* runnable : runnableTypes) {
        // inherits also matches descendants, so a type derived from a listed one needs no entry of
        // its own.
        if (type.inherits(QString::fromUtf16(runnable)))
            return true;
    }
    return false;
}

} // namespace tarnwick
