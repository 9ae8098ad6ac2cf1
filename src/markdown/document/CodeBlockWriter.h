#pragma once

#include "markdown/document/MarkdownResources.h"
#include "markdown/document/MarkdownRun.h"
#include "markdown/document/MarkdownStyle.h"

#include <QString>
#include <QTextCursor>

#include <md4c.h>

#include <optional>

class QTextFrame;

namespace tarnwick {

class CodeLineWriter;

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

    struct FencedCode {
        QString code;
        QString language; // trimmed; empty for none
        bool hasLines = true; // false for a fence closed at once: no line, not even an empty one
    };
    // The first code block md4c reads in `markdown`, its code as insert() would lay it in.
    static FencedCode codeOf(const QString& markdown);
    // Lays `code` into the frame of `block` in place of its last line, unhighlighted, touching no
    // line above it; the document position where the change begins.
    static int replaceLastLine(RenderedCodeBlock& block, const QString& code, const MarkdownStyle& style);

    // Removes the last line of `block`, which turned out to be the fence that closes it; the
    // document position where the change begins.
    static int removeLastLine(RenderedCodeBlock& block, const MarkdownStyle& style);
    // Colours the code of `block`, laid in plain, with the highlighter's runs from where
    // `recolouring` got to up to the first run that begins at `until` or later: as insert() would
    // have laid it in with them, without laying any line in again.
    static void recolour(
        const RenderedCodeBlock& block, CodeRecolouring& recolouring, qsizetype until, const MarkdownStyle& style);

private:
    // Writes the lines of `code` on at `lines`; how many line feeds it wrote.
    static int insertLines(CodeLineWriter& lines, const QString& code, const QList<HighlightSpan>& spans,
        const QTextCharFormat& plain, bool dark);

    const MarkdownStyle& m_style;
    const MarkdownFormats& m_formats;
    MarkdownResources& m_resources;
    bool m_collecting = false;
    QString m_code;
    std::optional<QString> m_language;
};

} // namespace tarnwick
