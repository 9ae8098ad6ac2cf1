#pragma once

#include "markdown/document/MarkdownResources.h"
#include "markdown/document/MarkdownStyle.h"

#include <QString>
#include <QTextCursor>

#include <optional>

class QTextDocument;

namespace tarnwick {

// Lays formulas into the document: the typeset image once it is there, else the TeX source shown
// like code. Collects the TeX of the math span being read.
class MathWriter {
public:
    MathWriter(QTextDocument& document, const MarkdownFormats& formats, MarkdownResources& resources);

    void beginSpan();
    void addText(QStringView tex);
    bool inSpan() const { return m_spans > 0; }
    // Ends the span: its TeX when it was the outermost one.
    std::optional<QString> endSpan();
    // A formula in the text at `cursor`, in the surrounding format: the width of its image, or
    // nothing when it shows its source in `sourceFormat(around)`.
    std::optional<qreal> insertInline(
        QTextCursor& cursor, const QString& tex, bool display, const QTextCharFormat& around);
    QTextCharFormat sourceFormat(const QTextCharFormat& around) const;

    // A display formula alone in the block at `cursor`; one still being written shows its source.
    void insertDisplay(QTextCursor& cursor, const QString& tex, bool stillOpen);

private:
    std::optional<qreal> insertImage(
        QTextCursor& cursor, const QString& tex, bool display, const QTextCharFormat& around);

    QTextDocument& m_document;
    const MarkdownFormats& m_formats;
    MarkdownResources& m_resources;
    int m_spans = 0;
    QString m_tex;
};

} // namespace tarnwick
