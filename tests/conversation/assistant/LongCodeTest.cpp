#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"

#include "support/Alive.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/document/CodeLineWriter.h"
#include "markdown/document/ShownText.h"
#include "markdown/rendering/MarkdownRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Highlights every "let" as a keyword and every comment, a block comment across lines too;
// answers "not yet" until it is ready. Runs are cut where `cuts` says, as pieces would cut them;
// before it is ready, the runs of the code before `covered` (one of the cuts) have arrived, if any.
class Highlighter : public MarkdownResources {
public:
    bool ready = false;
    std::vector<qsizetype> cuts;
    qsizetype covered = 0;

    std::optional<QImage> math(const QString&, bool, const QFont&, const QColor&) override { return std::nullopt; }
    std::optional<QImage> image(const QUrl&) override { return std::nullopt; }
    std::optional<HighlightedPart> highlightedPart(const QString&, const QString& code) override
    {
        if (ready)
            return HighlightedPart {runsOf(code), code.size()};
        ++m_pending;
        if (covered == 0)
            return std::nullopt;
        QList<HighlightSpan> spans = runsOf(code);
        spans.erase(std::ranges::find_if(spans, [this](const HighlightSpan& span) { return span.start >= covered; }),
            spans.end());
        return HighlightedPart {spans, covered};
    }
    quint64 pendingLookups() const override { return m_pending; }

private:
    QList<HighlightSpan> runsOf(const QString& code) const
    {
        QList<HighlightSpan> spans;
        const auto append = [&](qsizetype start, qsizetype length, const QString& scope) {
            for (const qsizetype cut : cuts) {
                if (cut > start && cut < start + length) {
                    spans.append({start, cut - start, scope});
                    length -= cut - start;
                    start = cut;
                }
            }
            spans.append({start, length, scope});
        };
        for (qsizetype at = 0; at < code.size();) {
            const qsizetype let = code.indexOf(u"let "_s, at);
            const qsizetype comment = code.indexOf(u"/*"_s, at);
            if (let < 0 && comment < 0)
                break;
            if (comment < 0 || (let >= 0 && let < comment)) {
                append(let, 3, u"keyword"_s);
                at = let + 3;
            } else {
                const qsizetype end = code.indexOf(u"*/"_s, comment);
                const qsizetype length = (end < 0 ? code.size() : end + 2) - comment;
                append(comment, length, u"comment"_s);
                at = comment + length;
            }
        }
        return spans;
    }

    quint64 m_pending = 0;
};

// Lines with characters of two and four UTF-8 bytes, one of two UTF-16 units, and a comment across
// the lines where the code's second run of lines begins.
QString code(int lines)
{
    QString text;
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            text += u'\n';
        if (line == CodeLineWriter::linesPerPiece - 2)
            text += u"/* a comment"_s;
        else if (line == CodeLineWriter::linesPerPiece + 1)
            text += u"   over four lines */ let tail = 0;"_s;
        else if (line % 9 == 4)
            text += QString(); // a blank line
        else
            text += u"    let caf\u00e9_%1 = \"\U0001F600 na\u00efve \u6f22\u5b57\"; // step %1"_s.arg(line);
    }
    return text;
}

QString answer(const QString& code, const QString& lineEnd)
{
    QString text = u"Before:\n\n```rust\n"_s + code + u"\n```\n\nAfter."_s;
    return text.replace(u"\n"_s, lineEnd);
}

// What a reader gets of the document: its text, the format of every run of it, its height, and
// what "Copy" puts on the clipboard.
struct Shown {
    QString text;
    QStringList runs;
    qreal height = 0;
    QString copied;
};

Shown shownOf(QTextDocument& document, const MarkdownRenderer& renderer)
{
    Shown shown;
    document.setTextWidth(400);
    shown.height = document.documentLayout()->documentSize().height();
    shown.text = test::shownText(document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (takesNoRoom(block))
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString run = u"%1 %2 %3 %4"_s.arg(format.foreground().color().name(QColor::HexArgb),
                format.fontItalic() ? u"italic"_s : u"upright"_s, format.font().family(),
                QString::number(format.font().pixelSize()));
            // Runs of one format may lie in one fragment or in several: compare by character.
            for (const QChar c : it.fragment().text())
                shown.runs.append(run + u' ' + c);
        }
        shown.runs.append(u"break"_s);
    }
    if (!renderer.codeBlocks().empty())
        shown.copied = renderer.codeBlocks().front().code;
    return shown;
}

void renderAll(MarkdownRenderer& renderer)
{
    while (renderer.hasMoreToRender())
        renderer.renderMore();
}

// The answer shown with its highlighting there from the start.
Shown highlightedAtOnce(const QString& text)
{
    Highlighter highlighter;
    highlighter.ready = true;
    QTextDocument document;
    MarkdownRenderer renderer(document, highlighter);
    renderer.show(text, test::documentStyle());
    renderer.setComplete(true);
    renderAll(renderer);
    return shownOf(document, renderer);
}

// The document shows as `text` laid in whole and highlighted shows: the same text, formats and
// height; both copy `lines`.
void expectShownAsLaidInWhole(
    QTextDocument& document, const MarkdownRenderer& renderer, const QString& text, const QString& lines)
{
    const Shown expected = highlightedAtOnce(text);
    const Shown shown = shownOf(document, renderer);
    EXPECT_EQ(shown.text, expected.text);
    EXPECT_EQ(shown.runs, expected.runs);
    EXPECT_EQ(shown.height, expected.height);
    EXPECT_EQ(shown.copied, lines);
    EXPECT_EQ(expected.copied, lines);
}

struct LongCodeCase {
    const char* name;
    QString lineEnd;
    qsizetype step; // 0: the whole answer at once
};

using test::PrintTo;

class LongCodeTest : public testing::TestWithParam<LongCodeCase> { };

// However long code arrives, in pieces cut anywhere (inside a line end or a character of two
// UTF-16 units too) or at once, with its highlighting late, it ends as it shows when laid in
// whole and highlighted: the same text, formats, height and copied code.
TEST_P(LongCodeTest, ArrivesAsItShowsLaidInWhole)
{
    const QString lines = code(3 * CodeLineWriter::linesPerPiece + 20);
    const QString text = answer(lines, GetParam().lineEnd);
    Highlighter highlighter;
    QTextDocument document;
    MarkdownRenderer renderer(document, highlighter);
    // One character at a time only near the end, where the fence closes: long code a character at
    // a time takes too long under the sanitizers.
    const qsizetype first = GetParam().step == 1 ? text.size() - 40 : GetParam().step;
    for (qsizetype length = first; GetParam().step > 0 && length < text.size(); length += GetParam().step) {
        renderer.show(text.left(length), test::documentStyle());
        renderAll(renderer);
    }
    renderer.show(text, test::documentStyle());
    renderer.setComplete(true);
    renderAll(renderer);
    EXPECT_TRUE(renderer.awaitsResources());
    highlighter.ready = true;
    renderer.renderAwaitingResources();
    renderAll(renderer);
    EXPECT_FALSE(renderer.awaitsResources());

    expectShownAsLaidInWhole(document, renderer, text, lines);
    // Selecting the whole block copies its lines, with no blank line where one run of lines ends.
    const QTextFrame* frame = renderer.codeBlocks().front().frame;
    EXPECT_EQ(shownText(document, frame->firstPosition(), frame->lastPosition()), lines);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, LongCodeTest,
    testing::Values(LongCodeCase {"line feeds at once", u"\n"_s, 0},
        LongCodeCase {"line feeds in pieces", u"\n"_s, 997},
        LongCodeCase {"line feeds, the end a character at a time", u"\n"_s, 1},
        LongCodeCase {"carriage returns and line feeds at once", u"\r\n"_s, 0},
        LongCodeCase {"carriage returns and line feeds in pieces", u"\r\n"_s, 331}),
    test::CaseName());

struct WithdrawnLineCase {
    const char* name;
    int lines; // shown before the last one goes
};

class WithdrawnLastLineTest : public testing::TestWithParam<WithdrawnLineCase> { };

// A last line that turns out to be the closing fence goes again; where it ends or begins a run of
// lines, the block shows as the code laid in whole without that line.
TEST_P(WithdrawnLastLineTest, ShowsAsTheCodeLaidInWholeWithoutIt)
{
    const QString lines = code(GetParam().lines - 1);
    const QString text = answer(lines, u"\n"_s);
    Highlighter highlighter;
    highlighter.ready = true;
    QTextDocument document;
    MarkdownRenderer renderer(document, highlighter);
    renderer.show(text.first(text.indexOf(u"```\n\nAfter."_s) + 2), test::documentStyle());
    renderAll(renderer);
    ASSERT_EQ(renderer.codeBlocks().front().lineCount, GetParam().lines);
    renderer.show(text, test::documentStyle());
    renderer.setComplete(true);
    renderAll(renderer);

    expectShownAsLaidInWhole(document, renderer, text, lines);
}

INSTANTIATE_TEST_SUITE_P(RunEnds, WithdrawnLastLineTest,
    testing::Values(WithdrawnLineCase {"last of a run", CodeLineWriter::linesPerPiece},
        WithdrawnLineCase {"first of a run", CodeLineWriter::linesPerPiece + 1},
        WithdrawnLineCase {"last of the second run", 2 * CodeLineWriter::linesPerPiece}),
    test::CaseName());

// Long code whose highlighting arrives in parts (one cut inside the comment over four lines) is
// coloured part by part as each arrives, and ends as it shows coloured at once.
TEST(LongCodeTest, ColouredPartByPartEndsAsColouredAtOnce)
{
    const QString lines = code(3 * CodeLineWriter::linesPerPiece + 20);
    const QString text = answer(lines, u"\n"_s);
    Highlighter highlighter;
    const auto afterLine = [&lines](int line) {
        qsizetype lineFeed = -1;
        for (int i = 0; i <= line; ++i)
            lineFeed = lines.indexOf(u'\n', lineFeed + 1);
        return lineFeed + 1;
    };
    highlighter.cuts = {afterLine(3), afterLine(CodeLineWriter::linesPerPiece - 1),
        afterLine(CodeLineWriter::linesPerPiece + 40), afterLine(2 * CodeLineWriter::linesPerPiece + 7)};
    QTextDocument document;
    MarkdownRenderer renderer(document, highlighter);
    renderer.show(text, test::documentStyle());
    renderer.setComplete(true);
    renderAll(renderer);
    const Shown expected = highlightedAtOnce(text);
    Shown before = shownOf(document, renderer);
    ASSERT_NE(before.runs, expected.runs);
    for (const qsizetype cut : highlighter.cuts) {
        highlighter.covered = cut;
        renderer.colourAdvancedHighlighting();
        renderAll(renderer);
        EXPECT_TRUE(renderer.awaitsResources()) << "the rest is still on its way";
        const Shown shown = shownOf(document, renderer);
        EXPECT_NE(shown.runs, before.runs) << "each part colours more, at " << cut;
        EXPECT_EQ(shown.text, expected.text);
        before = shown;
    }
    highlighter.ready = true;
    renderer.renderAwaitingResources();
    renderAll(renderer);
    EXPECT_FALSE(renderer.awaitsResources());
    const Shown shown = shownOf(document, renderer);
    EXPECT_EQ(shown.text, expected.text);
    EXPECT_EQ(shown.runs, expected.runs);
    EXPECT_EQ(shown.height, expected.height);
    EXPECT_EQ(shown.copied, lines);
}

// The code laid in runs of lines takes no more room than its lines: each line adds the same height,
// where a run begins too.
TEST(LongCodeLayoutTest, EveryLineAddsOneLineHeight)
{
    const auto height = [](int lines) {
        Highlighter highlighter;
        QTextDocument document;
        MarkdownRenderer renderer(document, highlighter);
        renderer.show(u"```\n"_s + QString(u"x\n"_s).repeated(lines) + u"```"_s, test::documentStyle());
        renderer.setComplete(true);
        renderAll(renderer);
        document.setTextWidth(400);
        return document.documentLayout()->documentSize().height();
    };
    const qreal line = height(2) - height(1);
    ASSERT_GT(line, 0);
    for (const int lines :
        {CodeLineWriter::linesPerPiece - 1, CodeLineWriter::linesPerPiece, 2 * CodeLineWriter::linesPerPiece}) {
        EXPECT_EQ(height(lines + 1) - height(lines), line) << lines << " lines";
    }
}

// A view showing long code, narrowed so that its lines wrap, lays its document out once, and shows
// that code and the code streamed after as a view of that width from the start does.
TEST(LongCodeLayoutTest, NarrowingLaysOutOnceAndKeepsTheHeightRight)
{
    const MarkdownServices services = test::markdownTestServices();
    const QString text = answer(code(3 * CodeLineWriter::linesPerPiece), u"\n"_s);
    const QString begun = text.first(text.size() / 2);
    // Views inside a shown window: each sees its new width at once.
    QWidget window;
    window.resize(600, 400);
    window.show();
    const auto shown = [&services, &window](const QString& markdown, int width) {
        const QPointer<AssistantMarkdownContentView> view = new AssistantMarkdownContentView(services, &window);
        test::alive(view).resize(width, 10);
        test::alive(view).show();
        test::alive(view).update(markdown, 13);
        test::spinUntil([&view] { return !test::alive(view).rendersMore(); });
        return view;
    };
    const auto height
        = [](const QPointer<AssistantMarkdownContentView>& view) { return test::alive(view).lastMeasured().height; };
    const QPointer<AssistantMarkdownContentView> narrowed = shown(begun, 560);
    // A layout of the whole document reports a change reaching over all of it.
    int wholeLayouts = 0;
    QObject::connect(test::alive(narrowed).document()->documentLayout(), &QAbstractTextDocumentLayout::update, narrowed,
        [&wholeLayouts](const QRectF& rect) {
            wholeLayouts += rect.top() <= 0 && rect.height() >= std::numeric_limits<int>::max() / 2 ? 1 : 0;
        });
    test::alive(narrowed).resize(200, test::alive(narrowed).height());
    EXPECT_EQ(wholeLayouts, 1);
    EXPECT_EQ(height(narrowed), height(shown(begun, 200)));

    test::alive(narrowed).update(text, 13);
    test::spinUntil([&narrowed] { return !test::alive(narrowed).rendersMore(); });
    const QPointer<AssistantMarkdownContentView> whole = shown(text, 200);
    EXPECT_EQ(test::alive(narrowed).document()->toPlainText(), test::alive(whole).document()->toPlainText());
    EXPECT_EQ(height(narrowed), height(whole));
    EXPECT_GT(height(whole), height(shown(text, 560)));
}

// Streamed long code as a person reads it once highlighted, where its first run of lines gives way
// to the next: one box, one line after another, no gap.
TEST(LongCodePicturesTest, RunsOfLinesShowAsOneBlock)
{
    const MarkdownServices services = test::markdownTestServices();
    const QString text = u"```rust\n"_s + code(CodeLineWriter::linesPerPiece + 12) + u"\n```\n"_s;
    for (const ::test::Theme theme : {::test::Theme::light, ::test::Theme::dark}) {
        ::test::applyTheme(theme);
        AssistantMarkdownContentView view(services);
        view.resize(560, 10);
        for (qsizetype length = 500; length < text.size(); length += 500)
            view.update(text.left(length), 13);
        view.update(text, 13);
        view.setAnswerComplete(true);
        test::spinUntil([&] { return !view.awaitsResources() && !view.rendersMore(); }, test::mathLiveness);
        EXPECT_FALSE(view.awaitsResources());
        ::test::saveWidgetPicture(view, theme == ::test::Theme::light ? u"light"_s : u"dark"_s);
    }
    ::test::applyTheme(::test::Theme::light);
}

} // namespace
} // namespace tarnwick
