// Prints how long the answer view takes to follow a streaming answer, and what the math engine
// costs to start and per formula.
#include "ProcessFigures.h"
#include "support/StreamingAnswer.h"

#include "conversation/markdown/AssistantMarkdownContentView.h"
#include "conversation/markdown/MarkdownServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tarnwick;
using tarnwick::bench::median;
using tarnwick::bench::residentMegabytes;

namespace {

// Waits for one formula's result and returns the milliseconds it took.
double typeset(ScriptService& math, const QString& tex)
{
    QElapsedTimer timer;
    timer.start();
    while (math.lookup(tex, QString()).state == ScriptService::State::Pending)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const MarkdownServices services
        = MarkdownServices::make(QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick"_s));

    const double memoryBefore = residentMegabytes();
    const double startMs = typeset(*services.math, u"x"_s);
    std::printf("math engine start (load and first formula): %.0f ms, %+.0f MB resident\n", startMs,
        residentMegabytes() - memoryBefore);
    std::vector<double> perFormula;
    for (int i = 0; i < 20; ++i)
        perFormula.push_back(typeset(*services.math, u"\\frac{a_{%1}}{b^{%1}} + \\sqrt{x_%1}"_s.arg(i)));
    std::printf("math per formula: median %.1f ms over %zu formulas\n", median(perFormula), perFormula.size());

    const QString answer = test::streamingAnswer(20'000);
    {
        // Warm the caches: every formula and code block of the answer typeset once.
        AssistantMarkdownContentView warm(services);
        warm.resize(640, 1);
        warm.update(answer, 13);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    AssistantMarkdownContentView view(services);
    view.resize(640, 1);
    std::vector<double> times;
    for (qsizetype length = 100; length < answer.size() + 100; length += 100) {
        QElapsedTimer timer;
        timer.start();
        view.update(answer.left(length), 13);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    const std::size_t quarter = times.size() / 4;
    const std::vector<double> first(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(quarter));
    const std::vector<double> last(times.end() - static_cast<std::ptrdiff_t>(quarter), times.end());
    std::printf("streaming %lld characters in steps of 100 (%zu updates)\n", static_cast<long long>(answer.size()),
        times.size());
    std::printf(
        "  update median %.2f ms, worst %.2f ms\n", median(times), *std::max_element(times.begin(), times.end()));
    std::printf("  first quarter median %.2f ms, last quarter median %.2f ms (at the end of the answer)\n",
        median(first), median(last));
    return 0;
}
