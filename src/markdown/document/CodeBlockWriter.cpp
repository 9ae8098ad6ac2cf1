/*
 * Lays code blocks into the document and later edits them in place. For one block, begin() comes
 * first, then addText() for each piece of text, then insert() or takeCode(), which ends the
 * collecting. The static editing methods work on the block that insert() returned: they find lines
 * by index, so its code and line count must stay in step with the frame. New text goes in through
 * insertLines(), while recolour() changes nothing but character formats.
 */
#include "markdown/document/CodeBlockWriter.h"

#include "markdown/document/CodeBlockLayout.h"
#include "markdown/document/CodeColours.h"
#include "markdown/document/CodeLineWriter.h"
#include "markdown/source/ParseMarkdown.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

bool isDark(const MarkdownStyle& style)
{
    // Lightness runs from 0 to 255, so the palette counts as dark when its base colour lies in the
    // lower half.
    return style.palette.color(QPalette::Base).lightness() < 128;
}

// For the static methods, which have no writer's formats to start from.
QTextCharFormat plainCode(const MarkdownStyle& style)
{
    QTextCharFormat plain = MarkdownFormats(style).text;
    plain.setFont(style.codeFont);
    return plain;
}

// The format of each highlighter scope, made once per scope.
class ScopeFormats {
public:
    ScopeFormats(const QTextCharFormat& plain, bool dark) : m_plain(plain), m_dark(dark) { }

    // The reference points into the hash, and a later call that adds a scope may move the entries:
    // use it before asking for another.
    const QTextCharFormat& of(const QString& scope)
    {
        auto found = m_formats.find(scope);
        if (found == m_formats.end()) {
            QTextCharFormat format = m_plain;
            const CodeColour colour = codeColour(scope, m_dark);
            if (colour.colour.isValid())
                format.setForeground(colour.colour);
            if (colour.italic)
                format.setFontItalic(true);
            if (colour.background.isValid())
                format.setBackground(colour.background);
            found = m_formats.insert(scope, format);
        }
        return *found;
    }

private:
    QTextCharFormat m_plain;
    bool m_dark;
    QHash<QString, QTextCharFormat> m_formats;
};

// A run the highlighter could not have written: out of order or outside the code.
bool isStray(const HighlightSpan& span, qsizetype position, const QString& code)
{
    // `position` is the end of what is already written or coloured. With 5 there, a run from 3 to
    // 9 is dropped whole, not trimmed. A run that begins inside the code but reaches past its end
    // is no stray; the callers cut it short.
    return span.start < position || span.start >= code.size() || span.length <= 0;
}

} // namespace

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
    // md4c gives an indented block a fence character of 0: it has no info string, so no language
    // either.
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

QString CodeBlockWriter::takeCode()
{
    m_collecting = false;
    // Just one line feed goes: "a\n\n" becomes "a\n", which is two lines, the second one empty.
    if (m_code.endsWith(u'\n'))
        m_code.chop(1);
    // m_code is left empty for the next block, but m_language stays, since insert() reads it after
    // this call.
    return std::exchange(m_code, {});
}

RenderedCodeBlock CodeBlockWriter::insert(QTextCursor& cursor, qreal leftIndent, bool stillOpen)
{
    const QString code = takeCode();
    QTextFrame* frame = cursor.insertFrame(CodeBlockLayout::frameFormat(m_style.font, leftIndent));
    QTextCursor lines = frame->firstCursorPosition();
    QTextBlockFormat lineFormat;
    lineFormat.setNonBreakableLines(false);
    lines.setBlockFormat(lineFormat);
    QTextCharFormat plain = m_formats.text;
    plain.setFont(m_style.codeFont);
    lines.setBlockCharFormat(plain);
    const QString language = m_language ? m_language->trimmed() : QString();
    const std::optional<HighlightedPart> part
        = !stillOpen && !language.isEmpty() ? m_resources.highlightedPart(language, code) : std::nullopt;
    // Only the whole highlighting colours code as it is laid in; a part of it is coloured in place.
    const bool whole = part && part->covered >= code.size();
    CodeLineWriter writer(*frame, lines, 0, plain);
    const int lineFeeds
        = insertLines(writer, code, whole ? part->spans : QList<HighlightSpan> {}, plain, isDark(m_style));
    // Line feeds stand between lines, hence one more line than feeds; empty code still counts as
    // one line.
    return {frame, leftIndent, CodeBlockLayout::languageLabel(m_language), code, lineFeeds + 1};
}

CodeBlockWriter::FencedCode CodeBlockWriter::codeOf(const QString& markdown)
{
    struct Collector {
        int blocks = 0;
        bool inCode = false;
        QString code;
        QString language;
        void enterBlock(MD_BLOCKTYPE type, const void* detail)
        {
            // The counter moves on code blocks alone, and the first of them finds it at 0, so the
            // text of a later one is not collected.
            inCode = type == MD_BLOCK_CODE && blocks++ == 0;
            const auto* fenced = inCode ? static_cast<const MD_BLOCK_CODE_DETAIL*>(detail) : nullptr;
            if (fenced && fenced->fence_char != 0 && fenced->lang.text != nullptr)
                language = attributeText(fenced->lang).trimmed();
        }
        void leaveBlock(MD_BLOCKTYPE type)
        {
            if (type == MD_BLOCK_CODE)
                inCode = false;
        }
        void enterSpan(MD_SPANTYPE, const void*) { }
        void leaveSpan(MD_SPANTYPE) { }
        void text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size)
        {
            // md4c reports a null character as a text type of its own; it becomes the replacement
            // character.
            if (inCode)
                code += type == MD_TEXT_NULLCHAR ? QString(QChar::ReplacementCharacter)
                                                 : QString::fromUtf8(text, static_cast<qsizetype>(size));
        }
        bool stopped() const { return blocks > 0 && !inCode; }
    } collector;
    parseMarkdown(markdown.toUtf8(), collector);
    // Asked before the line feed is cut off: a fence around one empty line has collected "\n", a
    // fence closed at once nothing, and afterwards both have empty code.
    const bool hasLines = !collector.code.isEmpty();
    if (collector.code.endsWith(u'\n'))
        collector.code.chop(1);
    return {collector.code, collector.language, hasLines};
}

int CodeBlockWriter::replaceLastLine(RenderedCodeBlock& block, const QString& code, const MarkdownStyle& style)
{
    const int last = block.lineCount - 1;
    const QTextFrame* piece = CodeLineWriter::pieceOfLine(*block.frame, last);
    const QTextBlock from = CodeLineWriter::blockOfLine(*block.frame, last);
    if (!piece || !from.isValid())
        return block.frame->lastPosition();
    QTextCursor cursor(from);
    // The last line ends where its piece ends, so this selects that line's text alone; its emptied
    // block takes the new text.
    cursor.setPosition(piece->lastPosition(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const QTextCharFormat plain = plainCode(style);
    // Keeps the line feed before the last line: "a\nb" leaves "a\n". With a single line
    // lastIndexOf() gives -1, and the code becomes empty.
    block.code.truncate(block.code.lastIndexOf(u'\n') + 1);
    block.code += code;
    const int start = cursor.position();
    CodeLineWriter writer(*block.frame, cursor, last, plain);
    // `code` may bring several lines: with `last` at 4 and two line feeds in it, the block now has
    // 4 + 2 + 1 = 7 lines.
    block.lineCount = last + insertLines(writer, code, {}, plain, isDark(style)) + 1;
    return start;
}

int CodeBlockWriter::removeLastLine(RenderedCodeBlock& block, const MarkdownStyle& style)
{
    const int last = block.lineCount - 1;
    QTextFrame* piece = CodeLineWriter::pieceOfLine(*block.frame, last);
    const QTextBlock line = CodeLineWriter::blockOfLine(*block.frame, last);
    if (last == 0 || !piece || !line.isValid())
        return replaceLastLine(block, {}, style);
    // With the line break before it; a run's only line leaves its run taking no room.
    const bool firstOfRun = last % CodeLineWriter::linesPerPiece == 0;
    QTextCursor cursor(line);
    // One position back is the end of the line above, so the block break between the two goes as
    // well.
    if (!firstOfRun)
        cursor.setPosition(line.position() - 1);
    cursor.setPosition(piece->lastPosition(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const int start = cursor.position();
    if (firstOfRun)
        collapseEmptyBlock(cursor);
    // Here the line feed goes too, unlike in replaceLastLine(): "a\nb" leaves "a".
    block.code.truncate(std::max<qsizetype>(block.code.lastIndexOf(u'\n'), 0));
    block.lineCount = last;
    return start;
}

// `recolouring` carries the progress from call to call: the next run, the end of the last one
// coloured, and the current line with its offset in the code. It therefore holds only for this
// block's code as it was when the runs were made.
void CodeBlockWriter::recolour(
    const RenderedCodeBlock& block, CodeRecolouring& recolouring, qsizetype until, const MarkdownStyle& style)
{
    const QString& code = block.code;
    ScopeFormats formats(plainCode(style), isDark(style));
    QTextCursor cursor(block.frame->document());
    QTextBlock line = CodeLineWriter::blockOfLine(*block.frame, recolouring.line);
    qsizetype lineEnd = code.indexOf(u'\n', recolouring.lineStart);
    for (; recolouring.nextSpan < recolouring.spans.size(); ++recolouring.nextSpan) {
        const HighlightSpan& span = recolouring.spans[recolouring.nextSpan];
        // nextSpan is not moved on, so the next call begins with this run.
        if (span.start >= until)
            return;
        if (isStray(span, recolouring.coloured, code))
            continue;
        // The length is limited before it is added, so an overlong one cannot overflow the sum.
        const qsizetype end = span.start + std::min(span.length, code.size() - span.start);
        for (qsizetype start = span.start; start < end;) {
            // Line feeds are block breaks: the run goes on in the line after.
            if (lineEnd >= 0 && start >= lineEnd) {
                recolouring.lineStart = lineEnd + 1;
                lineEnd = code.indexOf(u'\n', recolouring.lineStart);
                line = CodeLineWriter::blockOfLine(*block.frame, ++recolouring.line);
                // Steps over the line feed, which has no character to colour. In "ab\ncd" a run
                // from 1 to 4 colours "b", moves on to 3 and colours "c". A run that begins
                // further down keeps its start while the loop passes the lines before it.
                start = std::max(start, recolouring.lineStart);
                continue;
            }
            const qsizetype stop = lineEnd < 0 ? end : std::min(end, lineEnd);
            if (!line.isValid())
                return;
            // Counted from the line's own block, because frame boundaries take up document
            // positions that the code does not have.
            cursor.setPosition(line.position() + static_cast<int>(start - recolouring.lineStart));
            cursor.setPosition(
                line.position() + static_cast<int>(stop - recolouring.lineStart), QTextCursor::KeepAnchor);
            cursor.setCharFormat(formats.of(span.scope));
            start = stop;
        }
        recolouring.coloured = end;
    }
}

int CodeBlockWriter::insertLines(CodeLineWriter& lines, const QString& code, const QList<HighlightSpan>& spans,
    const QTextCharFormat& plain, bool dark)
{
    ScopeFormats formats(plain, dark);
    // One pass: every line feed is found once and becomes a block break, so that every code line
    // is its own block.
    const int firstLine = lines.line();
    qsizetype position = 0;
    qsizetype lineEnd = code.indexOf(u'\n');
    // Writes the code from `position` up to `end` in one format and moves `position` there. In
    // "ab\ncd" with an end of 4 it writes "ab", breaks the line, then writes "c". An empty line
    // gives a break without text.
    const auto insertRun = [&](qsizetype end, const QTextCharFormat& format) {
        end = std::clamp(end, position, code.size());
        while (position < end) {
            const qsizetype stop = lineEnd < 0 || lineEnd >= end ? end : lineEnd;
            if (stop > position)
                lines.insertText(code.sliced(position, stop - position), format);
            if (stop == lineEnd) {
                lines.breakLine();
                position = stop + 1;
                lineEnd = code.indexOf(u'\n', position);
            } else {
                position = stop;
            }
        }
    };
    for (const HighlightSpan& span : spans) {
        if (isStray(span, position, code))
            continue;
        // The gap before a run is written plain first, as the highlighter names only the parts it
        // has a scope for.
        insertRun(span.start, plain);
        insertRun(span.start + std::min(span.length, code.size() - span.start), formats.of(span.scope));
    }
    // The rest after the last run; without any runs, the whole code.
    insertRun(code.size(), plain);
    return lines.line() - firstLine;
}

} // namespace tarnwick
