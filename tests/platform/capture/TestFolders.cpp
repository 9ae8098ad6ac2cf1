/*
 * Lists folders completely and prepares paths where creating a file fails because of what is
 * there, not because of permissions, which root would bypass.
 */
#include "TestFolders.h"

#include <QDir>
#include <QFile>

namespace tarnwick::test {

QStringList folderEntries(const QString& folder)
{
    // System adds entries such as broken links and sockets, which QDir otherwise leaves out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const std::vector<UnwritablePath>& unwritablePaths()
{
    // Built once and kept until the program ends, so the returned reference stays valid.
    static const std::vector<UnwritablePath> paths {
        {"below a regular file",
            [](const QString& parent) {
                QFile plainFile(QDir(parent).filePath(QStringLiteral("plain")));
                // The closed file stays on disk and blocks the path, as it cannot serve as a
                // folder.
                return plainFile.open(QIODevice::WriteOnly) ? plainFile.fileName() + QStringLiteral("/shot.png")
                                                            : QString();
            }},
        {"in a missing folder",
            [](const QString& parent) { return QDir(parent).filePath(QStringLiteral("missing/shot.png")); }},
        {"an existing folder",
            [](const QString& parent) {
                return QDir(parent).mkdir(QStringLiteral("folder")) ? QDir(parent).filePath(QStringLiteral("folder"))
                                                                    : QString();
            }},
    };
    return paths;
}

} // namespace tarnwick::test
