#pragma once

#include "conversation/markdown/MarkdownResources.h"
#include "conversation/markdown/MarkdownStyle.h"

#include <QString>
#include <QTextCursor>

#include <md4c.h>

#include <optional>

class QTextFrame;

namespace tarnwick {

// One code block laid into the document, for the view to frame and to copy.
struct RenderedCodeBlock {
    QTextFrame* frame = nullptr;
    qreal leftIndent = 0;
    QString languageLabel;
    QString code;
};

// Collects the code of a fenced or indented block and lays it into a frame of its own, one block
// per line, highlighted once the highlighting is there.
class CodeBlockWriter {
public:
    CodeBlockWriter(const MarkdownStyle& style, const MarkdownFormats& formats, MarkdownResources& resources);

    void begin(const MD_BLOCK_CODE_DETAIL* detail);
    void addText(QStringView code);
    bool collecting() const { return m_collecting; }
    // A fence marked "math": display math, laid in by the math writer.
    bool isMath() const;
    // Ends the block and hands over its code, without the line feed that ends the last line.
    QString takeCode();
    // Ends the block and lays it in a frame at `cursor`. A block still being written is neither
    // highlighted nor asks for highlighting.
    RenderedCodeBlock insert(QTextCursor& cursor, qreal leftIndent, bool stillOpen);

    // The code of the first code block md4c reads in `markdown`, as insert() would lay it in.
    static QString codeOf(const QString& markdown);
    // Lays `code` into the frame of `block` in place of its lines from `line` on, unhighlighted;
    // the document position where the change begins.
    static int replaceLines(RenderedCodeBlock& block, int line, const QString& code, const MarkdownStyle& style);

private:
    static void insertLines(QTextCursor& cursor, const QString& code, const QList<HighlightSpan>& spans,
        const QTextCharFormat& plain, bool dark);

    const MarkdownStyle& m_style;
    const MarkdownFormats& m_formats;
    MarkdownResources& m_resources;
    bool m_collecting = false;
    QString m_code;
    std::optional<QString> m_language;
};

} // namespace tarnwick
