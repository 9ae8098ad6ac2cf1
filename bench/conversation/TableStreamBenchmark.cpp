// Prints what a streaming table of 1,000 rows costs: the table arrives in 100-character steps into
// an answer view shown in a scroll area, and each step is timed until the event loop is idle again
// (rendering, layout and painting). Goal: a median of at most 2 ms, a last quarter at most 1.5
// times the first (the cost does not grow with the rows above), no event-loop pass over 50 ms.
#include "BenchApplication.h"
#include "ScrolledAnswer.h"
#include "support/LargeInputs.h"

#include <algorithm>
#include <cstdio>

using namespace tarnwick;
using tarnwick::bench::ScrolledAnswer;
using tarnwick::bench::StreamFigures;

int main(int argc, char** argv)
{
    const bench::BenchApplication bench(argc, argv);
    const QString table = test::tableOfRows(1000);
    std::printf("a 1,000-row table streamed in 100-character steps into a view in a 660x480 scroll area; each "
                "step timed with its layout and painting (best of 3 streams)\n");
    for (const auto scrolling : {ScrolledAnswer::Scrolling::atRest, ScrolledAnswer::Scrolling::following}) {
        StreamFigures best;
        double longest = 0;
        for (int run = 0; run < 3; ++run) {
            const StreamFigures figures = bench::streamInSteps(bench.services(), table, 100, scrolling);
            if (run == 0 || figures.median < best.median)
                best = figures;
            longest = std::max(longest, figures.longestBlock);
        }
        std::printf("  %-18s median %5.2f ms (goal <= 2), first quarter %5.2f ms, last quarter %5.2f ms: ratio "
                    "%.2f (goal <= 1.5), longest pass %5.1f ms (goal <= 50)\n",
            scrolling == ScrolledAnswer::Scrolling::following ? "following the end" : "at rest", best.median,
            best.firstQuarter, best.lastQuarter, best.lastQuarter / best.firstQuarter, longest);
    }
    return 0;
}
