#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace tarnwick {

// Which files a conversation accepts and the media type each is uploaded with. Extensions are
// lower case without the dot; lookups are exact, so callers lower-case first.
namespace AttachmentMIMEType {

const QSet<QString>& imageExtensions();
const QSet<QString>& documentExtensions();
const QSet<QString>& presentationExtensions();
const QSet<QString>& spreadsheetExtensions();
const QSet<QString>& textFileExtensions();
// Documents, presentations, spreadsheets and text files; not images.
const QSet<QString>& supportedInputFileExtensions();

// The text after the last dot of the last path component, as written; empty when there is none
// (no dot, a name that starts with its only dot such as ".bashrc", or a trailing dot).
QString pathExtension(const QString& filename);

// The platform's preferred media type for an extension; "application/octet-stream" or empty
// when it knows none.
using PlatformMIMELookup = std::function<QString(const QString& extension)>;
QString platformMIMEType(const QString& extension);

// The platform's type unless it is unknown or application/octet-stream, else the fallback table,
// else text/plain for text files, else application/octet-stream.
QString mimeTypeForExtension(const QString& extension, const PlatformMIMELookup& platform = platformMIMEType);

// The declared type unless it is exactly application/octet-stream; then the type of the file
// name's lower-cased extension.
QString normalized(const QString& filename, const QString& declaredMIMEType);

} // namespace AttachmentMIMEType
} // namespace tarnwick
