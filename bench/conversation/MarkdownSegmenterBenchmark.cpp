// What cutting an answer into segments costs per update as the answer grows: the line still
// arriving is cut again with the lines before it, at 10 kB and at 1 MB of text. A reference
// definition makes the whole text one segment; a long code block is one long open segment. Goal:
// the same cost per update at 1 MB as at 10 kB (no copy of the whole text per update).
#include "markdown/rendering/MarkdownSegments.h"

#include <benchmark/benchmark.h>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

QStringList linesOf(const QString& first, const QString& line, qsizetype bytes)
{
    QStringList lines {first};
    for (qsizetype size = first.size(); size < bytes; size += line.size() + 1)
        lines.append(line);
    return lines;
}

// Each update keeps the segmentation it made until the next one, as the renderer does.
void cutUpdates(benchmark::State& state, const QString& first, const QString& line)
{
    MarkdownSegmenter segmenter;
    segmenter.addLines(linesOf(first, line, state.range(0)));
    MarkdownSegmentation shown;
    qsizetype arrived = 0;
    for (auto _ : state) {
        arrived = arrived % line.size() + 1;
        shown = segmenter.segments({line.first(arrived)});
        benchmark::DoNotOptimize(shown.segments.back().source.constData());
    }
}

void referenceDefinition(benchmark::State& state)
{
    cutUpdates(state, u"[docs]: https://example.com/docs"_s,
        u"See [docs] for the options of the tool, and what each one does."_s);
}

void longCode(benchmark::State& state)
{
    cutUpdates(state, u"```cpp"_s, u"    const auto value = compute(input, options); // and keep it"_s);
}

BENCHMARK(referenceDefinition)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(longCode)->Arg(10'000)->Arg(1'000'000);

} // namespace
} // namespace tarnwick
