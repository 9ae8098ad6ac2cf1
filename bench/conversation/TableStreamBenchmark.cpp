// Prints what a streaming table of 1,000 rows costs: the table arrives in 100-character steps into
// an answer view, and each step is timed until the event loop is idle again (rendering, layout and
// painting): once in a scroll area left where it was, once in a transcript that follows the end as
// the application's does. Goal: a median of at most 2 ms, a last quarter at most 1.5 times the
// first (the cost does not grow with the rows above), no event-loop pass over 50 ms.
#include "BenchApplication.h"
#include "FollowedTranscript.h"
#include "ScrolledAnswer.h"
#include "support/LargeInputs.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

using namespace tarnwick;
using tarnwick::bench::ScrolledAnswer;
using tarnwick::bench::StreamFigures;

int main(int argc, char** argv)
{
    const bench::BenchApplication bench(argc, argv);
    const QString table = test::tableOfRows(1000);
    const QSize size(660, 480);
    std::printf("a 1,000-row table streamed in 100-character steps into a view %dx%d; each step timed with its "
                "layout and painting (best of 3 streams)\n",
        size.width(), size.height());
    const std::pair<const char*, std::function<StreamFigures()>> cases[] = {
        {"at rest",
            [&] { return bench::streamInSteps(bench.services(), table, 100, ScrolledAnswer::Scrolling::atRest); }},
        {"following the end", [&] { return bench::streamFollowing(bench.services(), table, 100, size); }},
    };
    for (const auto& [name, stream] : cases) {
        StreamFigures best;
        double longest = 0;
        for (int run = 0; run < 3; ++run) {
            const StreamFigures figures = stream();
            if (run == 0 || figures.median < best.median)
                best = figures;
            longest = std::max(longest, figures.longestBlock);
        }
        std::printf("  %-18s median %5.2f ms (goal <= 2), first quarter %5.2f ms, last quarter %5.2f ms: ratio "
                    "%.2f (goal <= 1.5), longest pass %5.1f ms (goal <= 50)\n",
            name, best.median, best.firstQuarter, best.lastQuarter, best.lastQuarter / best.firstQuarter, longest);
    }
    return 0;
}
