/*
 * Gathers the text of one code block and lays it into a text frame with one document block per
 * code line. The calls run in order: begin(), addText() for the pieces, then either takeCode()
 * when isMath() sends the code elsewhere, or insert(). That one-block-per-line rule is what lets
 * replaceLines() find a line by its number and exchange the tail of a block in place. Both ways of
 * laying in code end in insertLines().
 */
#include "conversation/markdown/CodeBlockWriter.h"

#include "conversation/markdown/AssistantCodeBlockStyle.h"
#include "conversation/markdown/CodeColours.h"
#include "conversation/markdown/ParseMarkdown.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

bool isDark(const MarkdownStyle& style)
{
    return style.palette.color(QPalette::Base).lightness() < 128;
}

} // namespace

// The three arguments are kept as references, so they must outlive the writer.
CodeBlockWriter::CodeBlockWriter(
    const MarkdownStyle& style, const MarkdownFormats& formats, MarkdownResources& resources)
    : m_style(style),
      m_formats(formats),
      m_resources(resources)
{
}

void CodeBlockWriter::begin(const MD_BLOCK_CODE_DETAIL* detail)
{
    m_collecting = true;
    m_code.clear();
    // An indented block has no fence character and a fence may name no language; both leave
    // m_language empty, which rules out math and highlighting.
    m_language = detail && detail->fence_char != 0 && detail->lang.text != nullptr
        ? std::optional<QString>(attributeText(detail->lang))
        : std::nullopt;
}

void CodeBlockWriter::addText(QStringView code)
{
    m_code += code;
}

bool CodeBlockWriter::isMath() const
{
    return m_language && m_language->trimmed() == u"math"_s;
}

// Takes off a single line feed, so "a\n\n" becomes "a\n" and still shows its blank last line. The
// language stays set, because insert() reads it after this call.
QString CodeBlockWriter::takeCode()
{
    m_collecting = false;
    if (m_code.endsWith(u'\n'))
        m_code.chop(1);
    return std::exchange(m_code, {});
}

RenderedCodeBlock CodeBlockWriter::insert(QTextCursor& cursor, qreal leftIndent, bool stillOpen)
{
    const QString code = takeCode();
    QTextFrame* frame = cursor.insertFrame(AssistantCodeBlockStyle::frameFormat(m_style.font, leftIndent));
    QTextCursor lines = frame->firstCursorPosition();
    QTextBlockFormat lineFormat;
    lineFormat.setNonBreakableLines(false);
    lines.setBlockFormat(lineFormat);
    QTextCharFormat plain = m_formats.text;
    plain.setFont(m_style.codeFont);
    // The block's own character format gives an empty code line the height of the code font.
    lines.setBlockCharFormat(plain);
    const QString language = m_language ? m_language->trimmed() : QString();
    // When no highlighting is available the code is laid in plain, so the text shown does not
    // depend on it.
    const std::optional<QList<HighlightSpan>> spans
        = !stillOpen && !language.isEmpty() ? m_resources.highlight(language, code) : std::nullopt;
    insertLines(lines, code, spans.value_or(QList<HighlightSpan> {}), plain, isDark(m_style));
    return {frame, leftIndent, AssistantCodeBlockStyle::languageLabel(m_language), code};
}

QString CodeBlockWriter::codeOf(const QString& markdown)
{
    struct Collector {
        int blocks = 0;
        bool inCode = false;
        QString code;
        // The counter moves for code blocks alone, because the type test comes first; a second
        // code block finds it at 1 and is not collected.
        void enterBlock(MD_BLOCKTYPE type, const void*) { inCode = type == MD_BLOCK_CODE && blocks++ == 0; }
        void leaveBlock(MD_BLOCKTYPE type)
        {
            if (type == MD_BLOCK_CODE)
                inCode = false;
        }
        void enterSpan(MD_SPANTYPE, const void*) { }
        void leaveSpan(MD_SPANTYPE) { }
        void text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size)
        {
            if (inCode)
                code += type == MD_TEXT_NULLCHAR ? QString(QChar::ReplacementCharacter)
                                                 : QString::fromUtf8(text, static_cast<qsizetype>(size));
        }
        // Turns true once the first code block has been left.
        bool stopped() const { return blocks > 0 && !inCode; }
    } collector;
    parseMarkdown(markdown.toUtf8(), collector);
    if (collector.code.endsWith(u'\n'))
        collector.code.chop(1);
    return collector.code;
}

int CodeBlockWriter::replaceLines(RenderedCodeBlock& block, int line, const QString& code, const MarkdownStyle& style)
{
    const QTextBlock first = block.frame->firstCursorPosition().block();
    const QTextBlock from = block.frame->document()->findBlockByNumber(first.blockNumber() + line);
    if (!from.isValid() || from.position() > block.frame->lastPosition())
        return block.frame->lastPosition();
    QTextCursor cursor(from);
    cursor.setPosition(block.frame->lastPosition(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextCharFormat plain = MarkdownFormats(style).text;
    plain.setFont(style.codeFont);
    QStringList lines = block.code.split(u'\n').first(line);
    lines.append(code);
    block.code = lines.join(u'\n');
    // Read before insertLines() moves the cursor on, as this is where the change begins.
    const int start = cursor.position();
    insertLines(cursor, code, {}, plain, isDark(style));
    return start;
}

void CodeBlockWriter::insertLines(QTextCursor& cursor, const QString& code, const QList<HighlightSpan>& spans,
    const QTextCharFormat& plain, bool dark)
{
    QHash<QString, QTextCharFormat> scopeFormats;
    // Builds a format once per scope. The reference points into the hash, so use it before another
    // scope is looked up, which may insert and move the entries.
    const auto formatOf = [&](const QString& scope) -> const QTextCharFormat& {
        auto found = scopeFormats.find(scope);
        if (found == scopeFormats.end()) {
            QTextCharFormat format = plain;
            const CodeColour colour = codeColour(scope, dark);
            if (colour.colour.isValid())
                format.setForeground(colour.colour);
            if (colour.italic)
                format.setFontItalic(true);
            if (colour.background.isValid())
                format.setBackground(colour.background);
            found = scopeFormats.insert(scope, format);
        }
        return *found;
    };
    // One pass: every line feed is found once and becomes a block break, so that every code line
    // is its own block.
    qsizetype position = 0;
    qsizetype lineEnd = code.indexOf(u'\n');
    const auto insertRun = [&](qsizetype end, const QTextCharFormat& format) {
        // A run that ends just before a line feed takes the line feed too: in "a\nb" a run to 1
        // leaves position at 2. The lower bound keeps the next run from going backwards.
        end = std::clamp(end, position, code.size());
        while (position < end) {
            const qsizetype stop = lineEnd < 0 || lineEnd >= end ? end : lineEnd;
            if (stop > position)
                cursor.insertText(code.sliced(position, stop - position), format);
            if (stop == lineEnd) {
                cursor.insertBlock(cursor.blockFormat(), plain);
                position = stop + 1;
                lineEnd = code.indexOf(u'\n', position);
            } else {
                position = stop;
            }
        }
    };
    for (const HighlightSpan& span : spans) {
        if (span.start < position || span.start >= code.size() || span.length <= 0)
            continue; // out of order or outside the code: never from the highlighter
        insertRun(span.start, plain);
        // Limiting the length to what is left of the code first avoids an overflow in adding a
        // very large length to the start.
        insertRun(span.start + std::min(span.length, code.size() - span.start), formatOf(span.scope));
    }
    insertRun(code.size(), plain);
}

} // namespace tarnwick
