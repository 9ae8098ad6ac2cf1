// Prints what long code costs the answer view: a 100 kB code block streamed in 100-character steps
// and a 1 MB one in 1,000-character steps (median update of the first and last quarter, layout and
// painting included, and the longest single event-loop block; goals: the last quarter within 1.5x
// of the first, no block over 50 ms), a 1 MB block shown at once, then narrowed (with how often the
// whole document was laid out for it; goal once), then coloured when its highlighting arrives, and
// the highlighter's time for code of 100 kB to 1 MB (goals: 200 kB within 2.5x of 100 kB, 1 MB
// within 5 s). Arguments "stream", "shown" and "highlight" pick sections.
#include "ProcessFigures.h"
#include "ScrolledAnswer.h"

#include "markdown/rendering/MarkdownServices.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextFrame>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tarnwick;
using tarnwick::bench::millisecondsOf;
using tarnwick::bench::processCPUMilliseconds;
using tarnwick::bench::ScrolledAnswer;
using tarnwick::bench::StreamFigures;
using tarnwick::bench::streamInSteps;

namespace {

QString code(qsizetype length)
{
    QString text;
    for (int line = 0; text.size() < length; ++line)
        text += u"    int value%1 = compute(value%1 * 2 + 1); // keeps the running total\n"_s.arg(line);
    return text;
}

QString codeBlock(qsizetype length)
{
    return u"```cpp\n"_s + code(length) + u"```\n"_s;
}

void printStream(const char* name, const StreamFigures& figures)
{
    std::printf("  %-44s first quarter median %6.2f ms, last quarter median %6.2f ms (%.2fx), longest block "
                "%6.1f ms\n",
        name, figures.firstQuarter, figures.lastQuarter, figures.lastQuarter / figures.firstQuarter,
        figures.longestBlock);
}

struct HighlightTime {
    double wall = -1; // milliseconds until the result is there; -1 when it failed
    double cpu = 0; // of the process meanwhile
};

HighlightTime highlight(ScriptService& highlighter, const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = processCPUMilliseconds();
    // Asked again only when something arrived: each lookup hashes the whole code.
    bool arrived = false;
    const QMetaObject::Connection arrivals
        = QObject::connect(&highlighter, &ScriptService::resultReady, [&arrived] { arrived = true; });
    ScriptService::Result result = highlighter.lookup(text, u"cpp"_s);
    while (result.state == ScriptService::State::pending) {
        // With a time limit, processEvents() would not wait but spin.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (std::exchange(arrived, false))
            result = highlighter.lookup(text, u"cpp"_s);
    }
    QObject::disconnect(arrivals);
    return {
        result.state == ScriptService::State::ready ? millisecondsOf(timer) : -1, processCPUMilliseconds() - cpuBefore};
}

// Whether the first line of the view's first code block shows in more than one format.
bool firstLineColoured(const AssistantMarkdownContentView& view)
{
    const std::vector<RenderedCodeBlock>& blocks = view.codeBlocks();
    if (blocks.empty())
        return false;
    const QTextBlock line = blocks.front().frame->firstCursorPosition().block();
    QTextBlock::iterator fragment = line.begin();
    const QTextCharFormat first = fragment.atEnd() ? QTextCharFormat() : fragment.fragment().charFormat();
    for (; !fragment.atEnd(); ++fragment) {
        if (fragment.fragment().charFormat() != first)
            return true;
    }
    return false;
}

void printStreaming(const MarkdownServices& services)
{
    std::printf("code blocks streamed into a view shown in a 660x480 scroll area: update, layout and painting\n");
    const QString hundred = codeBlock(100'000);
    const QString million = codeBlock(1'000'000);
    printStream("100 kB in 100-character steps, at rest",
        streamInSteps(services, hundred, 100, ScrolledAnswer::Scrolling::atRest));
    printStream("100 kB in 100-character steps, following",
        streamInSteps(services, hundred, 100, ScrolledAnswer::Scrolling::following));
    printStream("1 MB in 1,000-character steps, following",
        streamInSteps(services, million, 1'000, ScrolledAnswer::Scrolling::following));
}

void printShownAtOnce(const MarkdownServices& services)
{
    ScrolledAnswer shown(services);
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer sinceShown;
    sinceShown.start();
    shown.view().update(codeBlock(1'000'000), 13);
    double longest = millisecondsOf(timer);
    longest = std::max(longest, shown.settle());
    const double total = millisecondsOf(timer);
    // A layout of the whole document reports a change reaching over all of it.
    int wholeLayouts = 0;
    const QMetaObject::Connection counting = QObject::connect(shown.view().document()->documentLayout(),
        &QAbstractTextDocumentLayout::update, [&wholeLayouts](const QRectF& rect) {
            wholeLayouts += rect.top() <= 0 && rect.height() >= std::numeric_limits<int>::max() / 2 ? 1 : 0;
        });
    timer.restart();
    shown.area().resize(600, 480);
    const double resize = std::max(millisecondsOf(timer), shown.settle());
    QObject::disconnect(counting);
    std::printf("1 MB code block shown at once: %.1f ms until laid in, longest block %.1f ms; narrowed by 60 pixels: "
                "longest block %.1f ms (%.2fx the longest block of showing it), whole layouts %d (goal 1)\n",
        total, longest, resize, resize / longest, wholeLayouts);
    // Its highlighting arrives from the script engine's thread, in pieces, and is laid in while the
    // view stays responsive: the longest block until the block shows in colour.
    double colouring = 0;
    double firstColoured = -1;
    while (shown.view().awaitsResources() || shown.view().rendersMore()) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents();
        colouring = std::max(colouring, millisecondsOf(pass));
        if (firstColoured < 0 && firstLineColoured(shown.view()))
            firstColoured = millisecondsOf(sinceShown);
        QThread::msleep(2); // not counted: waiting is no block
    }
    std::printf("  first line coloured %.0f ms after it was shown; highlighted and coloured in the view %.0f ms after "
                "(goal 5000 ms); longest block meanwhile %.1f ms (goal 50 ms)\n",
        firstColoured, millisecondsOf(sinceShown), colouring);
}

void printHighlighting(const MarkdownServices& services)
{
    std::printf("highlighting (highlight.js in the script engine, on its own thread)\n");
    highlight(*services.highlighter, u"int x = 1;"_s);
    HighlightTime hundred;
    for (const qsizetype length : {100'000, 200'000, 400'000, 1'000'000}) {
        const HighlightTime time = highlight(*services.highlighter, code(length));
        if (length == 100'000)
            hundred = time;
        if (time.wall < 0)
            std::printf("  %4lld kB: failed (over the time limit)\n", static_cast<long long>(length / 1000));
        else
            std::printf("  %4lld kB: %7.0f ms (%.2fx the time of 100 kB), CPU %7.0f ms (%.2fx)\n",
                static_cast<long long>(length / 1000), time.wall, time.wall / hundred.wall, time.cpu,
                time.cpu / hundred.cpu);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(13);
    QApplication::setFont(font);
    // Ten seconds, so that a slow highlighting is measured rather than cut off at the usual five.
    const MarkdownServices services
        = MarkdownServices::make(QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick"_s),
            ImagePolicy {}, std::chrono::seconds(10));
    // Sections to run, named as arguments ("stream", "shown", "highlight"); all when none is named.
    QStringList sections;
    for (int i = 1; i < argc; ++i) {
        if (!QByteArrayView(argv[i]).startsWith("--"))
            sections.append(QString::fromLocal8Bit(argv[i]));
    }
    const auto runs = [&sections](const QString& section) { return sections.isEmpty() || sections.contains(section); };
    if (runs(u"stream"_s))
        printStreaming(services);
    if (runs(u"shown"_s))
        printShownAtOnce(services);
    if (runs(u"highlight"_s))
        printHighlighting(services);
    return 0;
}
