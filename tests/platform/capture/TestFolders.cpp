#include "TestFolders.h"

#include <QDir>
#include <QFile>

namespace tarnwick::test {

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QStringList unwritablePaths(const QString& parent)
{
    const QDir dir(parent);
    QFile plainFile(dir.filePath(QStringLiteral("plain")));
    if (!plainFile.open(QIODevice::WriteOnly) || !dir.mkdir(QStringLiteral("folder")))
        return {};
    return {plainFile.fileName() + QStringLiteral("/shot.png"), dir.filePath(QStringLiteral("missing/shot.png")),
        dir.filePath(QStringLiteral("folder"))};
}

} // namespace tarnwick::test
