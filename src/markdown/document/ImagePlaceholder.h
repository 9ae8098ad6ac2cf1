#pragma once

#include "markdown/document/MarkdownResources.h"
#include "markdown/document/MarkdownStyle.h"

#include <QImage>
#include <QString>
#include <QTextCharFormat>
#include <QUrl>

class QTextCursor;
class QTextDocument;

namespace tarnwick {

// The box shown in place of an answer image that is not loaded: a picture symbol, the image's host
// and "Load image" in the link colour, or "Loading image…" once asked for. At most `maximumWidth`
// wide (0: no limit) as far as the host allows: it is shortened in the middle to fit, but keeps at
// least the room in which it still reads.
QImage imagePlaceholder(
    const QString& host, ImageStandIn standIn, const MarkdownStyle& style, qreal maximumWidth, qreal pixelRatio);

// Lays the placeholder of `source` in at `cursor` in `format` (the text's format around it): its
// tooltip is the image's address, and while it offers to load, it links to imageLoadLink(). Returns
// its width.
qreal insertImagePlaceholder(QTextDocument& document, QTextCursor& cursor, const QUrl& source, ImageStandIn standIn,
    const MarkdownStyle& style, qreal maximumWidth, QTextCharFormat format);

} // namespace tarnwick
