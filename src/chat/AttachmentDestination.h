#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

namespace tarnwick {

// A new file of the app's own, created exclusively and open for writing.
struct CreatedFile {
    QString path;
    std::unique_ptr<QFile> file;
};

// `name` made safe as one file name: control characters and path separators become "_", and a
// name that is empty, "." or ".." becomes "attachment".
QString safeAttachmentFileName(const QString& name);

// Creates a new file directly in `folder` named after `preferredFilename` (made safe); when that
// name is taken, the stem gets "-1", "-2", ... before the extension. The file is created without
// following links, never replaces anything and has no execute bit. No value on failure.
std::optional<CreatedFile> createUniqueFile(const QString& folder, const QString& preferredFilename);

} // namespace tarnwick
