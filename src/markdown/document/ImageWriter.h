#pragma once

#include "markdown/document/MarkdownResources.h"
#include "markdown/document/MarkdownStyle.h"

#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>

#include <md4c.h>

#include <functional>
#include <optional>

class QTextDocument;

namespace tarnwick {

// Lays images into the document: the image once loaded, else its stand-in (a placeholder offering
// to load it, or its alternative text). Collects the alternative text of the image being read.
class ImageWriter {
public:
    ImageWriter(QTextDocument& document, const MarkdownStyle& style, const MarkdownFormats& formats,
        MarkdownResources& resources);

    void beginSpan();
    void addText(MD_TEXTTYPE type, QStringView text);
    bool inSpan() const { return m_spans > 0; }
    // Ends the span: true when it was the outermost one, whose image is laid in then.
    bool endSpan();

    // What an image laid in, for a table cell to be measured by: content of a width that cannot
    // wrap, or text in a format.
    struct Laid {
        std::optional<qreal> width;
        QString text;
        QTextCharFormat format;
    };
    // Lays the image of `source` in, at most `maximumWidth` wide, in the text's format `around`,
    // at the cursor `block` opens for it; nothing when nothing shows (no alternative text).
    std::optional<Laid> insert(const QUrl& source, qreal maximumWidth, const QTextCharFormat& around,
        const std::function<QTextCursor&()>& block);

private:
    QTextDocument& m_document;
    const MarkdownStyle& m_style;
    const MarkdownFormats& m_formats;
    MarkdownResources& m_resources;
    int m_spans = 0;
    QString m_alternativeText; // of the outermost image being read
};

} // namespace tarnwick
