// Prints what the answer view costs: math engine start-up and formulas; answers streamed in
// 100-character steps into a view shown and painted inside a scroll area (median update of the
// first and last quarter, painting included, the best of three streams, and the longest single
// event-loop block of any); crafted and
// very large tables rendered at once; highlighting of large code read and laid in.
#include "BenchApplication.h"
#include "ProcessFigures.h"
#include "ScrolledAnswer.h"
#include "support/LargeInputs.h"
#include "support/StreamingAnswer.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/document/AppendMarkdown.h"
#include "markdown/rendering/MarkdownServices.h"
#include "markdown/scripts/HighlightedCode.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tarnwick;
using tarnwick::bench::median;
using tarnwick::bench::millisecondsOf;
using tarnwick::bench::residentMegabytes;
using Transcript = tarnwick::bench::ScrolledAnswer;
using tarnwick::bench::StreamFigures;
using tarnwick::bench::streamInSteps;

namespace {

// Waits for one formula's result and returns the milliseconds it took.
double typeset(ScriptService& math, const QString& tex)
{
    QElapsedTimer timer;
    timer.start();
    // Asks again until the state is no longer pending, running this thread's event loop between
    // lookups. A formula that fails ends the wait too, so the returned time alone does not tell
    // success from failure.
    while (math.lookup(tex, QString()).state == ScriptService::State::pending)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return millisecondsOf(timer);
}

// The best medians of a few streams (the machine's other work comes and goes), and the longest
// block of any.
StreamFigures stream(const MarkdownServices& services, const QString& answer, Transcript::Scrolling scrolling)
{
    constexpr int streams = 3;
    StreamFigures best = streamInSteps(services, answer, 100, scrolling);
    // The first stream has already run, so this adds two more. Each median is minimised on its
    // own, so the quarters may come from different streams: first quarters of 2.0, 1.8 and 2.1 ms
    // with last quarters of 2.4, 2.6 and 2.2 ms give 1.8 and 2.2, a ratio of 1.22 that no single
    // stream had.
    for (int i = 1; i < streams; ++i) {
        const StreamFigures figures = streamInSteps(services, answer, 100, scrolling);
        best.median = std::min(best.median, figures.median);
        best.firstQuarter = std::min(best.firstQuarter, figures.firstQuarter);
        best.lastQuarter = std::min(best.lastQuarter, figures.lastQuarter);
        best.longestBlock = std::max(best.longestBlock, figures.longestBlock);
    }
    return best;
}

// Both in milliseconds: the total covers waiting between passes as well, the longest block only
// one uninterrupted stretch of work.
struct RenderFigures {
    double total = 0;
    double longestBlock = 0;
};

// Shows `answer` at once and waits until it is laid in completely.
RenderFigures renderAtOnce(const MarkdownServices& services, const QString& answer)
{
    // Made anew for each answer and before the timers start, so neither its construction nor an
    // earlier answer's layout enters the figures.
    Transcript transcript(services);
    QElapsedTimer total;
    total.start();
    QElapsedTimer call;
    call.start();
    transcript.view().update(answer, 13);
    // The update call runs without returning to the event loop, so it counts as one block of its
    // own, compared with the longest pass while settling.
    double longest = millisecondsOf(call);
    longest = std::max(longest, transcript.settle());
    return {millisecondsOf(total), longest};
}

// The length counts the opening fence but not the closing one, and the last line is kept whole, so
// the result runs somewhat over it. Both %1 in a line take the same number, so no two lines are
// alike.
QString codeBlock(qsizetype length)
{
    QString code = u"```cpp\n"_s;
    for (int line = 0; code.size() < length; ++line)
        code += u"    int value%1 = compute(value%1 * 2 + 1); // keeps the running total\n"_s.arg(line);
    return code + u"```\n"_s;
}

// Hands out prepared highlighting, nothing else.
class PreparedHighlighting : public MarkdownResources {
public:
    explicit PreparedHighlighting(QList<HighlightSpan> spans) : m_spans(std::move(spans)) { }
    std::optional<QImage> math(const QString&, bool, const QFont&, const QColor&) override { return std::nullopt; }
    std::optional<QImage> image(const QUrl&) override { return std::nullopt; }
    // Ignores the language and does not compare the code: the whole list is returned with the full
    // length of whatever code is asked for. The spans must therefore come from that same code, and
    // one object suits one code block.
    std::optional<HighlightedPart> highlightedPart(const QString&, const QString& code) override
    {
        return HighlightedPart {m_spans, code.size()};
    }

private:
    QList<HighlightSpan> m_spans;
};

} // namespace

// The order of the sections matters: the engine's start can be measured only with the first
// formula, so nothing may typeset before it, and the caches are warmed before the streams so that
// these do not pay for first-time work.
int main(int argc, char** argv)
{
    const tarnwick::bench::BenchApplication bench(argc, argv);
    const MarkdownServices& services = bench.services();

    const double memoryBefore = residentMegabytes();
    const double startMs = typeset(*services.math, u"x"_s);
    std::printf("math engine start (load and first formula): %.0f ms, %+.0f MB resident\n", startMs,
        residentMegabytes() - memoryBefore);
    std::vector<double> perFormula;
    // The number makes each formula's text new, because a text looked up before could be answered
    // from its kept result. From 10 on, x_%1 becomes x_10, which TeX reads as a subscript 1
    // followed by 0; it is still valid.
    for (int i = 0; i < 20; ++i)
        perFormula.push_back(typeset(*services.math, u"\\frac{a_{%1}}{b^{%1}} + \\sqrt{x_%1}"_s.arg(i)));
    // With 20 samples the median is the sorted value at index 10, the upper of the two middle
    // ones.
    std::printf("math per formula: median %.1f ms over %zu formulas\n", median(perFormula), perFormula.size());

    const QString answer = test::streamingAnswer(20'000);
    // Warm the caches: every formula and code block of the answer typeset once.
    renderAtOnce(services, answer);
    QElapsedTimer settle;
    settle.start();
    // A fixed three seconds rather than a condition: processEvents() returns early when nothing is
    // pending, and the loop calls it again until the time is up.
    while (settle.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const std::pair<const char*, QString> streams[] = {
        {"20 kB answer", answer},
        {"20 kB code block", codeBlock(20'000)},
        {"1,000-row table", test::tableOfRows(1000)},
    };
    const std::pair<const char*, Transcript::Scrolling> scrollings[] = {
        {"at rest", Transcript::Scrolling::atRest},
        {"following the end (every update scrolls, so the whole visible area is painted)",
            Transcript::Scrolling::following},
    };
    // Two ways of scrolling, three texts and three streams of each make 18 streams in all.
    for (const auto& [scrollingName, scrolling] : scrollings) {
        std::printf("streamed in 100-character steps into a view shown in a 660x480 scroll area %s: update, layout "
                    "and painting (best of 3 streams)\n",
            scrollingName);
        for (const auto& [name, text] : streams) {
            const StreamFigures figures = stream(services, text, scrolling);
            std::printf("  %-17s first quarter median %5.2f ms, last quarter median %5.2f ms (%.2fx), longest block "
                        "%5.1f ms\n",
                name, figures.firstQuarter, figures.lastQuarter, figures.lastQuarter / figures.firstQuarter,
                figures.longestBlock);
        }
    }

    std::printf("rendered at once until complete\n");
    for (const int columns : {256, 512, 1024}) {
        const QString table = test::craftedTable(columns, columns);
        const RenderFigures figures = renderAtOnce(services, table);
        // Time per kB makes the sizes comparable: 100 ms for 20 kB and 400 ms for 80 kB are both 5
        // ms per kB, while a rising figure means the cost grows faster than the text. Size is
        // counted in QString characters, not encoded bytes.
        std::printf("  crafted table of %4.1f kB: %7.1f ms in all (%5.1f ms per kB), longest block %5.1f ms\n",
            static_cast<double>(table.size()) / 1024, figures.total,
            figures.total * 1024 / static_cast<double>(table.size()), figures.longestBlock);
    }
    for (const int columns : {256, 1024}) {
        // Content of a "- " item starts two columns in, hence the two spaces handed to the table;
        // without that indent Markdown would end the list before it.
        const QString table = u"- item\n\n"_s + test::craftedTable(columns, columns, u"  "_s);
        const RenderFigures figures = renderAtOnce(services, table);
        std::printf("  crafted table of %4.1f kB in a list item: %7.1f ms in all, longest block %5.1f ms\n",
            static_cast<double>(table.size()) / 1024, figures.total, figures.longestBlock);
    }
    for (const int rows : {600, 5000}) {
        const RenderFigures figures = renderAtOnce(services, test::tableOfRows(rows));
        std::printf(
            "  table of %d rows: %7.1f ms in all, longest block %5.1f ms\n", rows, figures.total, figures.longestBlock);
    }

    std::printf("highlighting read (on the highlighter's thread) and laid in with its layout (on the GUI thread)\n");
    QFont code(u"DejaVu Sans Mono"_s);
    code.setPixelSize(11);
    const MarkdownStyle style {tarnwick::bench::BenchApplication::font(), code, QApplication::palette(), 640, {}};
    for (const qsizetype length : {50'000, 100'000, 200'000, 400'000}) {
        const auto [source, html] = test::highlightedCode(length);
        QElapsedTimer read;
        read.start();
        // Called directly, so here it runs on this thread. No result is treated as an empty list
        // below: the row is still printed, with 0 runs.
        const std::optional<QList<HighlightSpan>> spans = highlightSpans(html, source);
        const double readMs = millisecondsOf(read);
        // The spans are copied out of the optional, which is still needed for the count printed at
        // the end.
        PreparedHighlighting resources(spans.value_or(QList<HighlightSpan> {}));
        QTextDocument document;
        document.setTextWidth(640);
        QElapsedTimer laid;
        laid.start();
        // A closing fence counts only at the start of a line, so the source has to end with a
        // newline.
        appendMarkdown(document, u"```cpp\n"_s + source + u"```\n"_s, style, resources);
        const double insertMs = millisecondsOf(laid);
        // Asking for the size makes Qt finish the layout. The timer keeps running, so the last
        // figure includes the insertion: 12 ms laid in and 30 ms with layout mean 18 ms of layout.
        document.documentLayout()->documentSize();
        std::printf("  %3lld k characters, %6lld runs: read %6.1f ms, laid in %6.1f ms, with layout %7.1f ms\n",
            static_cast<long long>(length / 1000), static_cast<long long>(spans ? spans->size() : 0), readMs, insertMs,
            millisecondsOf(laid));
    }
    return 0;
}
