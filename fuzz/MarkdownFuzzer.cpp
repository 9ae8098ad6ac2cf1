// Feeds arbitrary input to what turns an answer into a document. The first byte picks the target:
//   0x01       the rest encodes a sequence of md4c events, in any order, for the document builder;
//   0x02       the rest is highlighter output, read into token runs;
//   otherwise  the whole input is an answer: preprocessing, cutting into segments and rendering.
//              The answer streamed in pieces must end as the answer rendered at once, and that as
//              the whole text rendered in one piece, without segments.
// Documents are laid out, so an input that costs too much shows as a time-out.
#include "WholeText.h"
#include "markdown/document/AppendMarkdown.h"
#include "markdown/document/MarkdownDocumentBuilder.h"
#include "markdown/rendering/MarkdownRenderer.h"
#include "markdown/scripts/HighlightedCode.h"
#include "markdown/source/MarkdownPreprocessor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QRegularExpression>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tarnwick;

namespace {

// The style and laidOutHeight() share this width, so what is rendered for the style's width is
// also wrapped at that width when two heights are compared.
constexpr qreal layoutWidth = 320;

// Non-printing characters as escapes, so that a report shows what differs.
QString visible(const QString& text)
{
    QString shown;
    // Only the first 2,000 UTF-16 units are shown, so a difference further on has to be looked up
    // in the saved input. A line break appears as \n followed by a real break, and each half of a
    // surrogate pair gets its own escape because isPrint() is false for it.
    for (const QChar c : text.left(2000))
        shown += c == u'\n' ? u"\\n\n"_s
            : c.isPrint()   ? QString(c)
                            : u"\\u"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
    return shown;
}

// Aborting is what makes libFuzzer count the input as a crash. The two texts are left out only if
// both are empty; one empty side is still printed, since that is itself the difference.
[[noreturn]] void fail(const char* what, const QString& input, const QString& got = {}, const QString& expected = {})
{
    std::fprintf(stderr, "markdown_fuzzer: %s\ninput:\n%s\n", what, qPrintable(visible(input)));
    if (!got.isEmpty() || !expected.isEmpty())
        std::fprintf(stderr, "got:\n%s\nexpected:\n%s\n", qPrintable(visible(got)), qPrintable(visible(expected)));
    std::abort();
}

// Answers at once, the same way every time, so that two renderings of one text can be compared.
class FixedResources : public MarkdownResources {
public:
    std::optional<QImage> math(const QString& tex, bool, const QFont&, const QColor& colour) override
    {
        // The outcome depends on the length alone: an odd length gives no picture, an even one a
        // width of 8 to 12 pixels. Four characters give 8 + 4 = 12.
        if (tex.size() % 2 != 0)
            return std::nullopt;
        QImage image(8 + static_cast<int>(tex.size() % 5), 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    }

    std::optional<QImage> image(const QUrl& url) override
    {
        // The hash takes no seed, so one URL gets the same answer in both renderings. Remainder 0
        // means no image, 1 a narrow one and 2 one of 2,000 pixels, far wider than the layout.
        const size_t hash = qHash(url.toString());
        if (hash % 3 == 0)
            return std::nullopt;
        QImage image(hash % 3 == 1 ? 16 : 2000, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

    // Token runs over the words of the code, some of them across line ends.
    std::optional<HighlightedPart> highlightedPart(const QString&, const QString& code) override
    {
        static const QString scopes[] = {u"keyword"_s, u"string"_s, u"title function_"_s, u"comment"_s};
        QList<HighlightSpan> spans;
        qsizetype position = 0;
        int word = 0;
        while (position < code.size()) {
            while (position < code.size() && !code[position].isLetterOrNumber())
                ++position;
            qsizetype end = position;
            while (end < code.size() && code[end].isLetterOrNumber())
                ++end;
            // Only separators were left, so the scan stands at the end of the code; going on would
            // add an empty run.
            if (end == position)
                break;
            // The 7th word, the 14th and so on stretch up to 12 characters further, over spaces
            // and line ends, but not past the end of the code.
            if (word % 7 == 6)
                end = std::min(code.size(), end + 12);
            // Every other word stays without a run, so plain and highlighted text alternate.
            if (word % 2 == 0)
                spans.append({position, end - position, scopes[word % 4]});
            // Continuing at the stretched end keeps the runs in ascending order and free of
            // overlap.
            position = end;
            ++word;
        }
        return HighlightedPart {spans, code.size()};
    }
};

MarkdownStyle fuzzStyle()
{
    // Pixel sizes keep the text size independent of the screen's resolution. The palette comes
    // from the application, so LLVMFuzzerInitialize() must have run first.
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(13);
    QFont code(u"DejaVu Sans Mono"_s);
    code.setPixelSize(11);
    return {font, code, QApplication::palette(), layoutWidth, {}};
}

qreal laidOutHeight(QTextDocument& document)
{
    // The width is set first because it decides the wrapping; asking for the document size then
    // makes Qt finish the whole layout.
    document.setTextWidth(layoutWidth);
    return document.documentLayout()->documentSize().height();
}

void renderFully(MarkdownRenderer& renderer, const QString& text, const MarkdownStyle& style)
{
    // show() may leave work over, so a comparison is fair only after this loop. A renderer that
    // always reported more to do would end as a time-out.
    renderer.show(text, style);
    while (renderer.hasMoreToRender())
        renderer.renderMore();
}

void renderAnswer(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const QString preprocessed = test::preprocessedMarkdown(text);
    // Where the text is cut while it streams in: a few places spread over it.
    std::vector<qsizetype> cuts;
    // With 80 characters and a first byte of 98, the shift is 98 % 5 = 3 and the cuts are 13, 23
    // and so on up to 73. In a short text a cut can pass the end, where left() simply returns
    // everything. A cut may also split a surrogate pair.
    for (qsizetype part = 1; part < 8; ++part)
        cuts.push_back(text.size() * part / 8 + (bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes[0]) % 5));

    // One preprocessor sees all the growing prefixes, so whatever it keeps from an earlier one has
    // to be corrected by the time the full text arrives.
    MarkdownPreprocessor preprocessor;
    for (const qsizetype cut : cuts)
        preprocessor.update(text.left(cut));
    preprocessor.update(text);
    if (preprocessor.text() != preprocessed)
        fail("preprocessing while streaming differs from preprocessing at once", text);

    const MarkdownStyle style = fuzzStyle();
    FixedResources resources;
    QTextDocument atOnce;
    MarkdownRenderer renderer(atOnce, resources);
    renderFully(renderer, text, style);

    QTextDocument streamed;
    MarkdownRenderer streaming(streamed, resources);
    for (const qsizetype cut : cuts) {
        streaming.show(text.left(cut), style);
        // Only an even cut gets an extra pass, so longer text can also arrive while the previous
        // rendering is unfinished.
        if (cut % 2 == 0)
            streaming.renderMore();
    }
    renderFully(streaming, text, style);
    if (streamed.toPlainText() != atOnce.toPlainText())
        fail("a streamed answer differs from the same answer rendered at once", preprocessed, streamed.toPlainText(),
            atOnce.toPlainText());
    // Plain text holds the same placeholder for each image and nothing about fonts, so the height
    // catches some differences the text cannot show.
    if (laidOutHeight(streamed) != laidOutHeight(atOnce))
        fail("a streamed answer differs in height from the same answer rendered at once", preprocessed);

    // Once complete, both show what the whole text rendered in one piece shows.
    renderer.setComplete(true);
    // Both renderers were compared while incomplete; from here both are complete. Completing just
    // one before the earlier checks would compare two different states.
    renderFully(renderer, text, style);
    streaming.setComplete(true);
    renderFully(streaming, text, style);
    if (streamed.toPlainText() != atOnce.toPlainText() || laidOutHeight(streamed) != laidOutHeight(atOnce))
        fail("a complete streamed answer differs from the same answer rendered at once", preprocessed,
            streamed.toPlainText(), atOnce.toPlainText());
    QTextDocument whole;
    // appendMarkdown() is handed the preprocessed text, whereas the renderers were given the raw
    // answer.
    appendMarkdown(whole, preprocessed, style, resources);
    if (whole.toPlainText() != atOnce.toPlainText())
        fail("rendering segment by segment differs from rendering at once", preprocessed, atOnce.toPlainText(),
            whole.toPlainText());
    if (laidOutHeight(whole) != laidOutHeight(atOnce))
        fail("segment by segment and at once differ in height", preprocessed);
}

// Reads the input a byte at a time; zeros once it is used up.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) { }
    bool atEnd() const { return m_position >= m_bytes.size(); }
    // Where char is signed, a byte such as 0xFF would turn into a huge unsigned number without the
    // cast.
    unsigned byte() { return atEnd() ? 0 : static_cast<unsigned char>(m_bytes[m_position++]); }
    unsigned word() { return byte() | byte() << 8 | byte() << 16 | byte() << 24; }
    QByteArray bytes(qsizetype count)
    {
        const QByteArray taken = m_bytes.mid(m_position, count);
        // mid() returns fewer bytes than asked for near the end, so the position advances by what
        // was really taken.
        m_position += taken.size();
        return taken;
    }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

// An md4c attribute of one or two pieces of text, which live as long as the attribute.
struct Attribute {
    QByteArray text;
    std::vector<MD_TEXTTYPE> types;
    std::vector<MD_OFFSET> offsets;
    // Points into the three members above, so they must be filled first. A copied Attribute would
    // still point into the original's vectors.
    MD_ATTRIBUTE attribute {};

    explicit Attribute(Reader& reader)
    {
        text = reader.bytes(reader.byte() % 24);
        // An empty text must not reach the modulo, which would divide by zero. Five bytes with a
        // split byte of 7 split at 2, giving offsets 0, 2, 5 and two types; a split of 0 gives one
        // type and offsets 0, 5. There is always one offset more than types, the last being the
        // text's size.
        const auto split = static_cast<MD_OFFSET>(text.isEmpty() ? 0 : reader.byte() % text.size());
        static constexpr MD_TEXTTYPE kinds[] = {MD_TEXT_NORMAL, MD_TEXT_ENTITY, MD_TEXT_NULLCHAR};
        if (split > 0) {
            types.push_back(kinds[reader.byte() % 3]);
            offsets.push_back(0);
        }
        types.push_back(kinds[reader.byte() % 3]);
        offsets.push_back(split);
        offsets.push_back(static_cast<MD_OFFSET>(text.size()));
        attribute = {text.constData(), static_cast<MD_SIZE>(text.size()), types.data(), offsets.data()};
    }
};

void scriptEvents(const QByteArray& bytes)
{
    Reader reader(bytes);
    const MarkdownStyle style = fuzzStyle();
    FixedResources resources;
    QTextDocument document;
    MarkdownDocumentBuilder builder(document, style, resources, static_cast<int>(reader.byte() % 4) - 1);
    // The cap bounds the cost of a long input. An event that begins on the last bytes is completed
    // with zeros.
    for (int step = 0; step < 4000 && !reader.atEnd(); ++step) {
        const unsigned operation = reader.byte() % 5;
        // One byte value in eight passes no detail, even for types that normally have one.
        const bool withDetail = reader.byte() % 8 != 0;
        switch (operation) {
        case 0: {
            const auto type = static_cast<MD_BLOCKTYPE>(reader.byte() % (MD_BLOCK_TD + 1));
            // Details are read for every block type, whichever was picked. Adding, removing or
            // reordering a read changes what saved inputs mean.
            MD_BLOCK_UL_DETAIL ul {static_cast<int>(reader.byte() % 2), '-'};
            MD_BLOCK_OL_DETAIL ol {reader.word(), static_cast<int>(reader.byte() % 2), '.'};
            MD_BLOCK_LI_DETAIL li {static_cast<int>(reader.byte() % 2), 'x', 0};
            // Levels run from 0 to 8, beyond Markdown's 1 to 6 on both sides.
            MD_BLOCK_H_DETAIL h {reader.byte() % 9};
            Attribute info(reader);
            Attribute lang(reader);
            MD_BLOCK_CODE_DETAIL code {info.attribute, lang.attribute, reader.byte() % 2 ? '`' : '\0'};
            // Usually a table claims at most 39 columns and body rows; one byte value in 16 lets
            // it claim any 32-bit count, with no matching cells needed.
            const bool huge = reader.byte() % 16 == 0;
            MD_BLOCK_TABLE_DETAIL table {huge ? reader.word() : reader.byte() % 40, reader.byte() % 3,
                huge ? reader.word() : reader.byte() % 40};
            MD_BLOCK_TD_DETAIL td {static_cast<MD_ALIGN>(reader.byte() % 4)};
            // Indexed by the block type, so the order must follow MD_BLOCKTYPE; header and data
            // cells share one detail.
            const void* details[] = {nullptr, nullptr, &ul, &ol, &li, nullptr, &h, &code, nullptr, nullptr, &table,
                nullptr, nullptr, nullptr, &td, &td};
            builder.enterBlock(type, withDetail ? details[type] : nullptr);
            break;
        }
        case 1:
            // The type is drawn independently of the open blocks, so a leave may match no enter.
            builder.leaveBlock(static_cast<MD_BLOCKTYPE>(reader.byte() % (MD_BLOCK_TD + 1)));
            break;
        case 2: {
            const auto type = static_cast<MD_SPANTYPE>(reader.byte() % (MD_SPAN_U + 1));
            Attribute first(reader);
            Attribute second(reader);
            MD_SPAN_A_DETAIL link {first.attribute, second.attribute};
            MD_SPAN_IMG_DETAIL image {first.attribute, second.attribute};
            MD_SPAN_WIKILINK_DETAIL wikilink {first.attribute};
            const void* detail = type == MD_SPAN_A ? static_cast<const void*>(&link)
                : type == MD_SPAN_IMG              ? static_cast<const void*>(&image)
                : type == MD_SPAN_WIKILINK         ? static_cast<const void*>(&wikilink)
                                                   : nullptr;
            // The detail and its attributes end with this case, so the pointers are good only
            // during the call.
            builder.enterSpan(type, withDetail ? detail : nullptr);
            break;
        }
        case 3:
            builder.leaveSpan(static_cast<MD_SPANTYPE>(reader.byte() % (MD_SPAN_U + 1)));
            break;
        default: {
            const auto type = static_cast<MD_TEXTTYPE>(reader.byte() % (MD_TEXT_LATEXMATH + 1));
            const QByteArray text = reader.bytes(reader.byte() % 32);
            builder.text(type, text.constData(), static_cast<MD_SIZE>(text.size()));
        }
        }
    }
    // Blocks and spans may still be open here.
    builder.finish();
    laidOutHeight(document);
}

// The text highlight.js output spells: tags dropped, the entities it writes decoded.
QString spelledCode(QString html)
{
    static const QRegularExpression tags(u"<span class=\"[^\"]*\">|</span>"_s);
    // Tags go before entities are decoded; otherwise an escaped tag in the code itself would be
    // dropped as markup.
    html.remove(tags);
    html.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&quot;"_s, u"\""_s);
    // The ampersand comes last: &amp;lt; must become the text &lt;, and decoding it earlier would
    // leave a bare <.
    return html.replace(u"&#x27;"_s, u"'"_s).replace(u"&amp;"_s, u"&"_s);
}

void readHighlight(const QByteArray& bytes)
{
    const QString html = QString::fromUtf8(bytes);
    const QString code = spelledCode(html);
    const std::optional<QList<HighlightSpan>> spans = highlightSpans(html, code);
    // Arbitrary input need not be valid highlighter output, so a refusal is an accepted result.
    if (!spans)
        return;
    qsizetype end = 0;
    for (const HighlightSpan& span : *spans) {
        // Runs may touch but not overlap: after 0 to 3, a run of length 2 at 3 passes and moves
        // the end to 5, and one at 4 then fails. As the end starts at 0, a negative start fails
        // too.
        if (span.start < end || span.length <= 0 || span.start + span.length > code.size())
            fail("token runs overlap or leave the code", html);
        end = span.start + span.length;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt reads the platform when the application is constructed, so this must come first; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends: libFuzzer never returns to a place where it could go.
    static QApplication* application = new QApplication(*argc, *argv);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(13);
    QApplication::setFont(font);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Copies the bytes, since the buffer belongs to libFuzzer.
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    switch (input[0]) {
    case 1:
        scriptEvents(input.sliced(1));
        break;
    case 2:
        readHighlight(input.sliced(1));
        break;
    default:
        // The first byte stays part of the answer, so an ordinary Markdown file can serve as an
        // input unchanged.
        renderAnswer(input);
    }
    return 0;
}
