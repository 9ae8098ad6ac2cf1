#include "conversation/markdown/CodeBlockWriter.h"

#include "conversation/markdown/AssistantCodeBlockStyle.h"
#include "conversation/markdown/CodeColours.h"
#include "conversation/markdown/Md4cParsing.h"

#include <QHash>
#include <QTextFrame>

using namespace Qt::StringLiterals;

namespace tarnwick {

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
    lines.setBlockCharFormat(plain);
    const QString language = m_language ? m_language->trimmed() : QString();
    const std::optional<QList<HighlightSpan>> spans
        = !stillOpen && !language.isEmpty() ? m_resources.highlight(language, code) : std::nullopt;
    insertLines(lines, code, spans.value_or(QList<HighlightSpan> {}));
    return {frame, leftIndent, AssistantCodeBlockStyle::languageLabel(m_language), code};
}

void CodeBlockWriter::insertLines(QTextCursor& cursor, const QString& code, const QList<HighlightSpan>& spans) const
{
    QTextCharFormat plain = m_formats.text;
    plain.setFont(m_style.codeFont);
    const bool dark = m_style.palette.color(QPalette::Base).lightness() < 128;
    QHash<QString, QTextCharFormat> scopeFormats;
    const auto formatOf = [&](const QString& scope) -> const QTextCharFormat& {
        auto found = scopeFormats.find(scope);
        if (found == scopeFormats.end()) {
            QTextCharFormat format = plain;
            const CodeColour colour = codeColour(scope, dark);
            if (colour.colour.isValid())
                format.setForeground(colour.colour);
            if (colour.italic)
                format.setFontItalic(true);
            found = scopeFormats.insert(scope, format);
        }
        return *found;
    };
    // One pass: every line feed is found once and becomes a block break, so that every code line
    // is its own block.
    qsizetype position = 0;
    qsizetype lineEnd = code.indexOf(u'\n');
    const auto insertRun = [&](qsizetype end, const QTextCharFormat& format) {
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
        insertRun(span.start + std::min(span.length, code.size() - span.start), formatOf(span.scope));
    }
    insertRun(code.size(), plain);
}

} // namespace tarnwick
