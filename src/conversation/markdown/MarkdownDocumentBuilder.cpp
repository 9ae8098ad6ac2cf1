/*
 * Appends Markdown to a text document by letting md4c parse it and answering its callbacks. Block
 * and span events keep the nesting state (lists, quotes, heading level, format stack), and text
 * events write at one shared cursor. Text blocks are opened late: block events mark the current
 * one as closed, and ensureBlock() starts the next when inline content arrives. Code and fenced
 * formulas are gathered first and laid in when their block ends. Tables and code frames move the
 * cursor inside themselves, and afterFrame() brings it back to the end of the document.
 */
#include "conversation/markdown/MarkdownDocumentBuilder.h"

#include "conversation/markdown/AssistantCodeBlockStyle.h"
#include "conversation/markdown/CodeColours.h"
#include "conversation/markdown/HtmlEntities.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <md4c.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// Deeper nesting is still parsed but no longer indented, so text keeps a usable width.
constexpr int maximumIndentLevels = 8;
constexpr qreal listIndentEm = 2.0; // marker width 1.5 plus spacing 0.5
constexpr qreal quoteIndentEm = 1.0;
const QChar wordJoiner(0x2060);

const QString bulletMarkers[] = {u"\u2022"_s, u"\u25E6"_s, u"\u25AA"_s};

// The offsets end with an entry equal to the attribute's size, which stops the loop and makes
// reading entry i + 1 valid. For the letter a, an entity of five bytes and the letter b, the
// offsets are 0, 1, 6 and 7, giving three parts of which the middle one is decoded.
QString attributeText(const MD_ATTRIBUTE& attribute)
{
    QString text;
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const MD_OFFSET begin = attribute.substr_offsets[i];
        const MD_OFFSET end = attribute.substr_offsets[i + 1];
        const QString part = QString::fromUtf8(attribute.text + begin, static_cast<qsizetype>(end - begin));
        switch (attribute.substr_types[i]) {
        case MD_TEXT_ENTITY:
            text += decodedHtmlEntity(part);
            break;
        case MD_TEXT_NULLCHAR:
            text += QChar(QChar::ReplacementCharacter);
            break;
        default:
            text += part;
        }
    }
    return text;
}

// Shared by the counting pass and the rendering pass: with different flags the two could see
// different code blocks, and the index of the open one would no longer fit. Raw HTML is switched
// off, so it arrives as ordinary text.
constexpr unsigned parserFlags = MD_DIALECT_GITHUB | MD_FLAG_LATEXMATHSPANS | MD_FLAG_NOHTML;

// Runs a complete parse just to count. md4c calls these five callbacks without testing them for
// null, so the ones with nothing to do are set as well, and returning 0 lets the parse go on.
int codeBlockCount(const QByteArray& utf8)
{
    int count = 0;
    MD_PARSER parser {};
    parser.flags = parserFlags;
    parser.enter_block = [](MD_BLOCKTYPE type, void*, void* counted) {
        if (type == MD_BLOCK_CODE)
            ++*static_cast<int*>(counted);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.enter_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; };
    md_parse(utf8.constData(), static_cast<MD_SIZE>(utf8.size()), &parser, &count);
    return count;
}

// State of one open list. For an ordered list, next is the number of the coming item and starts at
// the number md4c read from the text.
struct ListState {
    bool ordered = false;
    bool tight = true;
    unsigned next = 1;
};

// Serves a single append() call: the format stack, the counters and the collected code blocks are
// never reset, so a second call would start from leftovers.
class Builder {
public:
    Builder(QTextDocument& document, const MarkdownStyle& style, MarkdownResources& resources)
        : m_document(document),
          m_style(style),
          m_resources(resources),
          m_cursor(&document)
    {
        // pixelSize() is -1 for a font set in points, so the style's font must be sized in pixels.
        // Margins, indents and heading sizes are multiples of this value.
        m_em = style.font.pixelSize();
        m_textFormat.setFont(style.font);
        m_textFormat.setForeground(style.palette.color(QPalette::Text));
        m_codeFormat = m_textFormat;
        m_codeFormat.setFont(style.codeFont);
        m_codeFormat.setBackground(codeBackground());
    }

    // The character count includes the final block separator, so one less is the last position a
    // cursor can take; in an empty document that is 0.
    std::vector<RenderedCodeBlock> append(const QString& markdown, LastBlock lastBlock)
    {
        // setPosition, not movePosition: moving to the end would lay out the last block.
        m_cursor.setPosition(m_document.characterCount() - 1);
        m_blockFresh = isReusable(m_cursor.block());
        if (m_blockFresh)
            m_cursor.setBlockCharFormat(m_textFormat);
        // The lowest entry stays for the whole parse, so m_spans.back() is valid even outside any
        // span.
        m_spans.push_back(m_textFormat);
        const QByteArray utf8 = markdown.toUtf8();
        // An open fence runs to the end of the text, so it is the last code block.
        m_openCodeBlock = lastBlock == LastBlock::StillOpen ? codeBlockCount(utf8) - 1 : -1;
        MD_PARSER parser {};
        parser.flags = parserFlags;
        parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* self) {
            return static_cast<Builder*>(self)->enterBlock(type, detail);
        };
        parser.leave_block = [](MD_BLOCKTYPE type, void* detail, void* self) {
            return static_cast<Builder*>(self)->leaveBlock(type, detail);
        };
        parser.enter_span = [](MD_SPANTYPE type, void* detail, void* self) {
            return static_cast<Builder*>(self)->enterSpan(type, detail);
        };
        parser.leave_span = [](MD_SPANTYPE type, void* detail, void* self) {
            return static_cast<Builder*>(self)->leaveSpan(type, detail);
        };
        parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* self) {
            return static_cast<Builder*>(self)->text(type, QString::fromUtf8(text, static_cast<qsizetype>(size)));
        };
        // The callbacks run before this call returns, so the addresses of the builder, the parser
        // and the UTF-8 bytes stay valid for them.
        md_parse(utf8.constData(), static_cast<MD_SIZE>(utf8.size()), &parser, this);
        finish();
        return std::move(m_codeBlocks);
    }

private:
    // An empty block left at the end (the document's first, or the one after a frame) takes the
    // next content; a rule is empty too but must stay.
    static bool isReusable(const QTextBlock& block)
    {
        // A block's length includes its separator, so an empty block has length 1.
        return block.length() <= 1 && !block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    }

    // Mixes 8 percent of the text colour into the base, which suits light and dark palettes alike:
    // black on white gives a grey of about 235, white on black one of about 20.
    QColor codeBackground() const
    {
        const QColor base = m_style.palette.color(QPalette::Base);
        const QColor text = m_style.palette.color(QPalette::Text);
        return QColor::fromRgbF(base.redF() * 0.92f + text.redF() * 0.08f,
            base.greenF() * 0.92f + text.greenF() * 0.08f, base.blueF() * 0.92f + text.blueF() * 0.08f);
    }

    // Lists and quotes are capped separately. At 10 pixels per em, two lists inside one quote give
    // 10 * (2 * 2 + 1) = 50 pixels.
    qreal indent() const
    {
        const auto lists = static_cast<int>(m_lists.size());
        return m_em
            * (listIndentEm * std::min(lists, maximumIndentLevels)
                + quoteIndentEm * std::min(m_quoteDepth, maximumIndentLevels));
    }

    // Starts the block that the next inline content goes into.
    void openBlock(QTextBlockFormat format)
    {
        format.setLeftMargin(format.leftMargin() + indent());
        // Stored with the same cap as in indent(), so the property names as many quote levels as
        // the text is indented for.
        if (m_quoteDepth > 0)
            format.setProperty(QuoteDepthProperty, std::min(m_quoteDepth, maximumIndentLevels));
        // The left margin already includes the item's own list level, so the negative indent puts
        // the marker where the parent's text begins. At 10 pixels per em a first-level item has
        // margin 20 and indent -20: the marker starts at 0 and the text at 20.
        if (!m_pendingMarker.isEmpty()) {
            format.setTextIndent(-listIndentEm * m_em);
            // Tab stops count from the first line's start, which the negative indent moved left.
            format.setTabPositions({QTextOption::Tab(listIndentEm * m_em, QTextOption::LeftTab)});
        }
        // A fresh block is empty and takes the format in place; inserting another one here would
        // leave a blank line above the content.
        if (m_blockFresh) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(m_textFormat);
        } else {
            m_cursor.insertBlock(format, m_textFormat);
        }
        m_blockFresh = false;
        m_blockOpen = true;
        if (!m_pendingMarker.isEmpty()) {
            // The marker ends at a tab stop, so wrapped lines and the first one start together.
            m_cursor.insertText(m_pendingMarker + u'\t', m_textFormat);
            m_pendingMarker.clear();
        }
    }

    QTextBlockFormat paragraphFormat() const
    {
        QTextBlockFormat format;
        // The innermost list decides. At 14 pixels per em a tight item is followed by 2.1 pixels
        // and any other paragraph by 8.4.
        const bool tight = !m_lists.empty() && m_lists.back().tight;
        format.setBottomMargin(tight ? 0.15 * m_em : 0.6 * m_em);
        if (m_quoteDepth > 0)
            format.setForeground(m_style.palette.color(QPalette::PlaceholderText));
        return format;
    }

    void ensureBlock()
    {
        // A table cell comes with a block of its own, so content in it must not open another.
        // Elsewhere an open block is continued, which keeps the differently formatted pieces of a
        // paragraph together. Tight list items, whose text comes without a paragraph event, get
        // their block here too.
        if (m_inTableCell || m_blockOpen)
            return;
        QTextBlockFormat format = paragraphFormat();
        if (m_headingLevel > 0) {
            format.setHeadingLevel(m_headingLevel);
            format.setTopMargin(0.6 * m_em);
            format.setBottomMargin(0.4 * m_em);
        }
        openBlock(format);
    }

    QTextCharFormat currentFormat() const
    {
        QTextCharFormat format = m_spans.back();
        // Quote colour and heading size are added at insertion, on top of the span formats, so the
        // stack need not change when a quote or heading begins. A link keeps its own colour inside
        // a quote.
        if (m_quoteDepth > 0 && !format.isAnchor())
            format.setForeground(m_style.palette.color(QPalette::PlaceholderText));
        if (m_headingLevel > 0) {
            static constexpr qreal scales[] = {2.0, 1.5, 1.25, 1.0, 0.875, 0.85};
            QFont font = format.font();
            // Sizes are rounded to whole pixels: at 14 pixels per em a level 2 heading gets 21,
            // and level 3 goes from 17.5 to 18. The index relies on md4c's levels running from 1
            // to 6.
            font.setPixelSize(static_cast<int>(std::lround(m_em * scales[m_headingLevel - 1])));
            font.setWeight(QFont::DemiBold);
            format.setFont(font);
        }
        return format;
    }

    void insertText(const QString& text, const QTextCharFormat& format)
    {
        ensureBlock();
        m_cursor.insertText(text, format);
    }

    // Qt keeps a text block behind a frame or table, and the root frame's last position lies in
    // it. Marking it fresh lets the next content fill it instead of adding an empty paragraph.
    void afterFrame()
    {
        m_cursor = m_document.rootFrame()->lastCursorPosition();
        m_blockFresh = true;
        m_blockOpen = false;
    }

    // Clearing m_blockOpen inserts nothing by itself; it makes the next inline content start a new
    // block with the state set here.
    int enterBlock(MD_BLOCKTYPE type, void* detail)
    {
        switch (type) {
        case MD_BLOCK_QUOTE:
            ++m_quoteDepth;
            m_blockOpen = false;
            break;
        case MD_BLOCK_UL:
            m_lists.push_back({false, static_cast<MD_BLOCK_UL_DETAIL*>(detail)->is_tight != 0, 1});
            m_blockOpen = false;
            break;
        case MD_BLOCK_OL: {
            const auto* list = static_cast<MD_BLOCK_OL_DETAIL*>(detail);
            m_lists.push_back({true, list->is_tight != 0, list->start});
            m_blockOpen = false;
            break;
        }
        case MD_BLOCK_LI:
            // Appended, not assigned: when an item begins directly with another list, both markers
            // wait and appear together on the first line of text.
            m_pendingMarker += listMarker();
            m_blockOpen = false;
            break;
        case MD_BLOCK_HR: {
            QTextBlockFormat format;
            format.setProperty(
                QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
            format.setTopMargin(0.4 * m_em);
            format.setBottomMargin(0.8 * m_em);
            m_blockOpen = false;
            openBlock(format);
            // The rule's block is complete at once; left open, it would take in text that follows.
            m_blockOpen = false;
            break;
        }
        case MD_BLOCK_H:
            m_headingLevel = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
            m_blockOpen = false;
            break;
        case MD_BLOCK_CODE: {
            const auto* code = static_cast<MD_BLOCK_CODE_DETAIL*>(detail);
            m_inCode = true;
            m_codeText.clear();
            // The language is read for fences that carry one. Without its text there are no
            // offsets for attributeText() to walk through.
            m_codeLanguage = code->fence_char != 0 && code->lang.text != nullptr
                ? std::optional<QString>(attributeText(code->lang))
                : std::nullopt;
            break;
        }
        case MD_BLOCK_P:
        case MD_BLOCK_HTML:
            m_blockOpen = false;
            break;
        case MD_BLOCK_TABLE: {
            const auto* table = static_cast<MD_BLOCK_TABLE_DETAIL*>(detail);
            insertTable(
                static_cast<int>(table->head_row_count + table->body_row_count), static_cast<int>(table->col_count));
            break;
        }
        case MD_BLOCK_THEAD:
            m_inTableHead = true;
            break;
        case MD_BLOCK_TBODY:
            m_inTableHead = false;
            break;
        case MD_BLOCK_TR:
            // Row and column start at -1 and are raised on entry, so the first cell is 0, 0. Rows
            // count on from the head into the body, as both share one table.
            ++m_tableRow;
            m_tableColumn = -1;
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            enterTableCell(static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align);
            break;
        case MD_BLOCK_DOC:
            break;
        }
        return 0;
    }

    int leaveBlock(MD_BLOCKTYPE type, void*)
    {
        switch (type) {
        case MD_BLOCK_QUOTE:
            --m_quoteDepth;
            m_blockOpen = false;
            break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            m_lists.pop_back();
            m_blockOpen = false;
            break;
        case MD_BLOCK_LI:
            if (!m_pendingMarker.isEmpty())
                ensureBlock(); // an empty item still shows its marker
            m_blockOpen = false;
            break;
        case MD_BLOCK_H:
            m_headingLevel = 0;
            m_blockOpen = false;
            break;
        case MD_BLOCK_CODE: {
            m_inCode = false;
            if (m_codeText.endsWith(u'\n'))
                m_codeText.chop(1);
            // Counts math fences too, in the same order as codeBlockCount(). With three code
            // blocks and the last still open, m_openCodeBlock is 2 and matches the third; when
            // nothing is open it is -1 and matches none.
            const bool open = m_codeBlockIndex++ == m_openCodeBlock;
            if (m_codeLanguage && m_codeLanguage->trimmed() == u"math"_s)
                insertDisplayMath(m_codeText, open);
            else
                insertCodeBlock(open);
            break;
        }
        case MD_BLOCK_P:
        case MD_BLOCK_HTML:
            m_blockOpen = false;
            break;
        case MD_BLOCK_TABLE:
            // The cursor still stands in the last cell, so afterFrame() has to move it out before
            // more content comes.
            m_table = nullptr;
            m_inTableCell = false;
            afterFrame();
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            m_inTableCell = false;
            break;
        default:
            break;
        }
        return 0;
    }

    // Reading an ordered marker also advances the number, so call this once per item. A list
    // starting at 3 gives "3." and then "4.".
    QString listMarker()
    {
        if (m_lists.empty())
            return {};
        ListState& list = m_lists.back();
        if (list.ordered)
            return QString::number(list.next++) + u'.';
        // The symbol follows the number of open lists, ordered ones included, and the fourth level
        // starts over with the first symbol.
        return bulletMarkers[(m_lists.size() - 1) % 3];
    }

    int enterSpan(MD_SPANTYPE type, void* detail)
    {
        // Starts from a copy of the enclosing format, so nested styles add up, and leaveSpan()
        // returns to the outer one by dropping the copy.
        QTextCharFormat format = m_spans.back();
        switch (type) {
        case MD_SPAN_EM:
            format.setFontItalic(true);
            break;
        case MD_SPAN_STRONG:
            format.setFontWeight(QFont::Bold);
            break;
        case MD_SPAN_DEL:
            format.setFontStrikeOut(true);
            break;
        case MD_SPAN_U:
            format.setFontUnderline(true);
            break;
        case MD_SPAN_CODE:
            format.setFont(m_style.codeFont);
            format.setBackground(codeBackground());
            break;
        case MD_SPAN_A:
            format.setAnchor(true);
            format.setAnchorHref(attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href));
            format.setForeground(m_style.palette.color(QPalette::Link));
            format.setFontUnderline(true);
            break;
        case MD_SPAN_IMG:
            // An image can stand inside another's alternative text. The depth keeps the outermost
            // source, and the picture is inserted once, when the depth is back at 0.
            if (m_imageDepth++ == 0)
                m_imageSource = QUrl(attributeText(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src));
            break;
        case MD_SPAN_LATEXMATH:
        case MD_SPAN_LATEXMATH_DISPLAY:
            m_mathText.clear();
            break;
        case MD_SPAN_WIKILINK:
            break;
        }
        m_spans.push_back(format);
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type, void*)
    {
        m_spans.pop_back();
        if (type == MD_SPAN_IMG && --m_imageDepth == 0)
            insertImage(m_imageSource);
        else if (type == MD_SPAN_LATEXMATH || type == MD_SPAN_LATEXMATH_DISPLAY)
            insertInlineMath(m_mathText, type == MD_SPAN_LATEXMATH_DISPLAY);
        return 0;
    }

    int text(MD_TEXTTYPE type, const QString& text)
    {
        // Code is gathered as it comes, ahead of the type switch, so nothing is decoded or
        // formatted until leaveBlock() lays it in.
        if (m_inCode) {
            m_codeText += text;
            return 0;
        }
        if (m_imageDepth > 0)
            return 0; // alternative text of an image is not shown
        switch (type) {
        case MD_TEXT_LATEXMATH:
            // A formula may arrive in several pieces, so they are joined here and laid in by
            // leaveSpan().
            m_mathText += text;
            break;
        case MD_TEXT_NULLCHAR:
            insertText(QString(QChar::ReplacementCharacter), currentFormat());
            break;
        case MD_TEXT_BR:
            // A line separator breaks the line without ending the block, so the paragraph's
            // margins and list indent hold for the next line. A soft break becomes a space
            // instead.
            insertText(QString(QChar::LineSeparator), currentFormat());
            break;
        case MD_TEXT_SOFTBR:
            insertText(u" "_s, currentFormat());
            break;
        case MD_TEXT_ENTITY:
            insertText(decodedHtmlEntity(text), currentFormat());
            break;
        default:
            insertText(text, currentFormat());
        }
        return 0;
    }

    void insertTable(int rows, int columns)
    {
        // Leaves m_table null, and enterTableCell() then passes over the cells.
        if (rows <= 0 || columns <= 0)
            return;
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderBrush(m_style.palette.color(QPalette::Mid));
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(0.4 * m_em);
        format.setLeftMargin(indent());
        format.setBottomMargin(0.8 * m_em);
        if (m_blockFresh && m_cursor.block().length() <= 1) {
            // Tables insert after the current block; drop a leading empty one.
            m_cursor.setBlockFormat(QTextBlockFormat());
        }
        m_table = m_cursor.insertTable(rows, columns, format);
        m_tableRow = -1;
        m_tableColumn = -1;
    }

    void enterTableCell(MD_ALIGN align)
    {
        // Raised before the bounds are tested, so a skipped cell still counts and the later ones
        // keep their columns.
        ++m_tableColumn;
        if (!m_table || m_tableRow >= m_table->rows() || m_tableColumn >= m_table->columns())
            return;
        QTextTableCell cell = m_table->cellAt(m_tableRow, m_tableColumn);
        if (m_inTableHead) {
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBackground(codeBackground());
            cell.setFormat(cellFormat);
        }
        m_cursor = cell.firstCursorPosition();
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(align == MD_ALIGN_CENTER ? Qt::AlignHCenter
                : align == MD_ALIGN_RIGHT                 ? Qt::AlignRight
                                                          : Qt::AlignLeft);
        m_cursor.setBlockFormat(blockFormat);
        QTextCharFormat cellText = m_textFormat;
        if (m_inTableHead)
            cellText.setFontWeight(QFont::Bold);
        // No span is open when a cell begins, so this is the lowest entry of the stack: text in
        // the cell builds on it, and the next cell sets it anew.
        m_spans.back() = m_inTableHead ? cellText : m_textFormat;
        m_inTableCell = true;
    }

    // Highlighting is not requested for a block still being written or one without a language. The
    // result may also be missing, and then the code appears plain. The code is kept in the
    // returned entry as it was gathered, with its line feeds.
    void insertCodeBlock(bool open)
    {
        const qreal left = indent();
        QTextFrame* frame = m_cursor.insertFrame(AssistantCodeBlockStyle::frameFormat(m_style.font, left));
        QTextCursor code = frame->firstCursorPosition();
        QTextBlockFormat lineFormat;
        lineFormat.setNonBreakableLines(false);
        code.setBlockFormat(lineFormat);
        QTextCharFormat codeText = m_textFormat;
        codeText.setFont(m_style.codeFont);
        code.setBlockCharFormat(codeText);
        const std::optional<QList<HighlightSpan>> spans
            = !open && m_codeLanguage && !m_codeLanguage->trimmed().isEmpty()
            ? m_resources.highlight(m_codeLanguage->trimmed(), m_codeText)
            : std::nullopt;
        insertHighlightedCode(code, m_codeText, spans.value_or(QList<HighlightSpan> {}), codeText);
        m_codeBlocks.push_back({frame, left, AssistantCodeBlockStyle::languageLabel(m_codeLanguage), m_codeText});
        afterFrame();
    }

    // Expects spans in ascending order, without overlap and inside the code, as highlightSpans()
    // yields them. Text between two spans is laid in plain: with one span of length 3 at 0, "int
    // x;" gets a coloured "int" and a plain rest.
    void insertHighlightedCode(
        QTextCursor& cursor, const QString& code, const QList<HighlightSpan>& spans, const QTextCharFormat& plain)
    {
        const bool dark = m_style.palette.color(QPalette::Base).lightness() < 128;
        qsizetype position = 0;
        const auto insertRun = [&](qsizetype end, const QTextCharFormat& format) {
            // Line feeds become block breaks so that every code line is its own block.
            while (position < end) {
                const qsizetype lineEnd = code.indexOf(u'\n', position);
                const qsizetype stop = lineEnd < 0 || lineEnd >= end ? end : lineEnd;
                if (stop > position)
                    cursor.insertText(code.sliced(position, stop - position), format);
                // Also true when the run ends right before a line feed. In "int\nx" a run to 3
                // inserts "int", adds the block break and leaves position at 4, past its own end,
                // so the break is not inserted twice.
                if (stop == lineEnd) {
                    cursor.insertBlock(cursor.blockFormat(), plain);
                    position = stop + 1;
                } else {
                    position = stop;
                }
            }
        };
        for (const HighlightSpan& span : spans) {
            insertRun(span.start, plain);
            QTextCharFormat format = plain;
            const CodeColour colour = codeColour(span.scope, dark);
            if (colour.colour.isValid())
                format.setForeground(colour.colour);
            if (colour.italic)
                format.setFontItalic(true);
            insertRun(span.start + span.length, format);
        }
        insertRun(code.size(), plain);
    }

    void insertInlineMath(const QString& tex, bool display)
    {
        const QTextCharFormat format = currentFormat();
        ensureBlock();
        // Without an image the TeX source stands in for the formula, so its content is readable
        // either way.
        if (!insertMathImage(tex, display, format))
            m_cursor.insertText(tex, mathSourceFormat(format));
        // U+2060 has no width and forbids a line break at its place, so a comma after a formula is
        // not pushed to the next line.
        m_cursor.insertText(QString(wordJoiner), format);
    }

    // A fenced formula gets a centred block of its own and the full bottom margin, even in a tight
    // list. While it is still open its source is shown and no image is requested.
    void insertDisplayMath(const QString& tex, bool open)
    {
        QTextBlockFormat format = paragraphFormat();
        format.setAlignment(Qt::AlignHCenter);
        format.setBottomMargin(0.6 * m_em);
        m_blockOpen = false;
        openBlock(format);
        if (open || !insertMathImage(tex, true, m_textFormat))
            m_cursor.insertText(tex, mathSourceFormat(m_textFormat));
        m_blockOpen = false;
    }

    // Code font and background mark it as source, while the text colour follows the surroundings,
    // for example inside a quote or a link.
    QTextCharFormat mathSourceFormat(const QTextCharFormat& around) const
    {
        QTextCharFormat format = m_codeFormat;
        format.setForeground(around.foreground());
        return format;
    }

    bool insertMathImage(const QString& tex, bool display, const QTextCharFormat& around)
    {
        const QColor colour = around.foreground().color();
        const std::optional<QImage> image = m_resources.math(tex, display, around.font(), colour);
        if (!image)
            return false;
        // Named by content: rendering the same formula again replaces the resource, never adds one.
        const QUrl name(u"tarnwick-math:%1"_s.arg(
            qHash(u"%1|%2|%3|"_s.arg(display).arg(around.font().key()).arg(colour.rgba()) + tex)));
        // Registered before the image is inserted, so the name can be resolved as soon as the
        // layout asks for it.
        m_document.addResource(QTextDocument::ImageResource, name, *image);
        QTextImageFormat format;
        format.merge(around);
        format.setName(name.toString());
        // Uses the size in layout units: an image of 80 by 40 pixels with a device pixel ratio of
        // 2 takes up 40 by 20.
        const QSizeF size = image->deviceIndependentSize();
        format.setWidth(size.width());
        format.setHeight(size.height());
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        // Keeps the TeX with its delimiters on the image, so the formula can be turned back into
        // text from the document alone.
        format.setProperty(MathSourceProperty, display ? u"$$"_s + tex + u"$$"_s : u"$"_s + tex + u"$"_s);
        m_cursor.insertImage(format);
        return true;
    }

    void insertImage(const QUrl& source)
    {
        const std::optional<QImage> image = m_resources.image(source);
        // Returns before ensureBlock(), so a picture that is not there leaves no empty paragraph
        // behind.
        if (!image || image->isNull())
            return;
        ensureBlock();
        const QUrl name(u"tarnwick-image:%1"_s.arg(qHash(source.toString())));
        m_document.addResource(QTextDocument::ImageResource, name, *image);
        QSizeF size = image->deviceIndependentSize();
        // The limit is what the indent leaves over. With a maximum of 600 and an indent of 28 it
        // is 572, so a picture of 1144 by 400 is halved to 572 by 200. A maximum of 0 or less
        // means no limit, and smaller pictures are not enlarged.
        const qreal limit = m_style.maximumImageWidth - indent();
        if (m_style.maximumImageWidth > 0 && size.width() > limit && limit > 1)
            size *= limit / size.width();
        QTextImageFormat format;
        format.setName(name.toString());
        format.setWidth(size.width());
        format.setHeight(size.height());
        m_cursor.insertImage(format);
    }

    void finish()
    {
        // The test for a previous block spares an empty document. A later append() finds this
        // block empty and reuses it, and openBlock() then replaces the zero height with the new
        // content's format.
        if (m_blockFresh && m_cursor.block().length() <= 1 && m_cursor.block().previous().isValid()) {
            // The empty block that must follow a trailing frame takes no room.
            QTextBlockFormat format;
            format.setLineHeight(0, QTextBlockFormat::FixedHeight);
            m_cursor.setBlockFormat(format);
        }
    }

    QTextDocument& m_document;
    const MarkdownStyle& m_style;
    MarkdownResources& m_resources;
    QTextCursor m_cursor;
    qreal m_em = 13;
    QTextCharFormat m_textFormat;
    QTextCharFormat m_codeFormat;
    std::vector<QTextCharFormat> m_spans;
    std::vector<ListState> m_lists;
    std::vector<RenderedCodeBlock> m_codeBlocks;
    QString m_pendingMarker;
    // Fresh means the cursor's block is empty and may take the next content; open means inline
    // content may be added to the block. Both are false between two paragraphs, and then a new
    // block is inserted.
    bool m_blockFresh = true;
    bool m_blockOpen = false;
    int m_quoteDepth = 0;
    int m_headingLevel = 0;
    bool m_inCode = false;
    QString m_codeText;
    std::optional<QString> m_codeLanguage;
    int m_codeBlockIndex = 0;
    int m_openCodeBlock = -1;
    QTextTable* m_table = nullptr;
    int m_tableRow = -1;
    int m_tableColumn = -1;
    bool m_inTableHead = false;
    bool m_inTableCell = false;
    int m_imageDepth = 0;
    QUrl m_imageSource;
    QString m_mathText;
};

} // namespace

// Uses a new Builder for each call, so no open list, quote or format carries over from one piece
// of Markdown to the next. The frames in the result belong to the document and are valid as long
// as it keeps them.
std::vector<RenderedCodeBlock> appendMarkdown(QTextDocument& document, const QString& markdown,
    const MarkdownStyle& style, MarkdownResources& resources, LastBlock lastBlock)
{
    return Builder(document, style, resources).append(markdown, lastBlock);
}

} // namespace tarnwick
