// Prints what a streaming table of 1,000 rows costs: the table arrives in 100-character steps into
// an answer view shown in a scroll area, and each step is timed until the event loop is idle again
// (rendering, layout and painting). Goal: a median of at most 2 ms, a last quarter at most 1.5
// times the first (the cost does not grow with the rows above), no event-loop pass over 50 ms.
#include "ProcessFigures.h"
#include "support/LargeInputs.h"

#include "conversation/markdown/AssistantMarkdownContentView.h"
#include "conversation/markdown/MarkdownServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tarnwick;
using tarnwick::bench::median;

namespace {

struct Figures {
    std::vector<double> steps; // milliseconds per step
    double longestPass = 0;
};

double elapsedMs(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

Figures streamTable(const MarkdownServices& services, const QString& table, bool followEnd)
{
    QScrollArea area;
    auto* view = new AssistantMarkdownContentView(services);
    area.setWidget(view);
    area.setWidgetResizable(true);
    area.resize(660, 480);
    area.show();
    QCoreApplication::processEvents();
    Figures figures;
    for (qsizetype length = 100; length < table.size() + 100; length += 100) {
        QElapsedTimer step;
        step.start();
        view->update(table.left(length), 13);
        figures.longestPass = std::max(figures.longestPass, elapsedMs(step));
        // Until two passes in a row find nothing left to lay in.
        for (int idle = 0; idle < 2;) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents();
            if (followEnd)
                area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
            figures.longestPass = std::max(figures.longestPass, elapsedMs(pass));
            idle = view->rendersMore() ? 0 : idle + 1;
        }
        figures.steps.push_back(elapsedMs(step));
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(13);
    QApplication::setFont(font);
    const MarkdownServices services
        = MarkdownServices::make(QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick"_s));
    const QString table = test::tableOfRows(1000);
    std::printf("a 1,000-row table streamed in 100-character steps into a view in a 660x480 scroll area; each "
                "step timed with its layout and painting (best of 3 streams)\n");
    for (const bool followEnd : {false, true}) {
        double best = 0;
        double first = 0;
        double last = 0;
        double longest = 0;
        for (int run = 0; run < 3; ++run) {
            const Figures figures = streamTable(services, table, followEnd);
            const auto quarter = static_cast<std::ptrdiff_t>(figures.steps.size() / 4);
            const double all = median(figures.steps);
            if (run == 0 || all < best) {
                best = all;
                first = median({figures.steps.begin(), figures.steps.begin() + quarter});
                last = median({figures.steps.end() - quarter, figures.steps.end()});
            }
            longest = std::max(longest, figures.longestPass);
        }
        std::printf("  %-18s median %5.2f ms (goal <= 2), first quarter %5.2f ms, last quarter %5.2f ms: ratio "
                    "%.2f (goal <= 1.5), longest pass %5.1f ms (goal <= 50)\n",
            followEnd ? "following the end" : "at rest", best, first, last, last / first, longest);
    }
    return 0;
}
