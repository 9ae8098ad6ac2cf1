// Prints what a long answer costs as it streams: 200 kB of prose, code and tables, one section after
// another, arrive in 200-character steps into the answer view of a transcript that follows the end,
// as the application's does; each step is timed until the event loop is idle again (rendering,
// layout and painting). Goal: the last quarter's median step at most 1.2 times the first quarter's.
#include "BenchApplication.h"
#include "FollowedTranscript.h"

#include <cstdio>

using namespace tarnwick;

namespace {

constexpr qsizetype answerLength = 200'000;
constexpr qsizetype step = 200;

// A section of prose, a fenced code block and a table, numbered so that no two are the same.
QString section(int index)
{
    QString text = QStringLiteral("## Part %1\n\n").arg(index);
    for (int paragraph = 0; paragraph < 3; ++paragraph)
        text += QStringLiteral("Paragraph %1 of part %2 explains the next step in plain words, with some "
                               "*emphasis*, a `name` and a [link](https://example.com/%2) before it goes on "
                               "about what the code below does and why.\n\n")
                    .arg(paragraph)
                    .arg(index);
    text += QStringLiteral("```python\n");
    for (int line = 0; line < 20; ++line)
        text += QStringLiteral("def step_%1_%2(values):\n    return [value * %2 for value in values if value > %1]\n")
                    .arg(index)
                    .arg(line);
    text += QStringLiteral("```\n\n| Step | Input | Result |\n|---|---|---|\n");
    for (int row = 0; row < 15; ++row)
        text += QStringLiteral("| %1.%2 | %3 values | %4 kept |\n").arg(index).arg(row).arg(row * 7).arg(row * 3);
    return text + u'\n';
}

QString longAnswer()
{
    QString answer;
    for (int index = 1; answer.size() < answerLength; ++index)
        answer += section(index);
    return answer.left(answerLength);
}

} // namespace

int main(int argc, char** argv)
{
    const bench::BenchApplication bench(argc, argv);
    const QString answer = longAnswer();
    const QSize size(660, 480);
    std::printf("a %lld-character answer of prose, code and tables streamed in %lld-character steps into a "
                "transcript %dx%d that follows the end; each step timed with its layout and painting\n",
        static_cast<long long>(answer.size()), static_cast<long long>(step), size.width(), size.height());
    const bench::StreamFigures figures = bench::streamFollowing(bench.services(), answer, step, size);
    std::printf("  median %5.2f ms, first quarter %5.2f ms, last quarter %5.2f ms: ratio %.2f (goal <= 1.2), "
                "longest pass %5.1f ms\n",
        figures.median, figures.firstQuarter, figures.lastQuarter, figures.lastQuarter / figures.firstQuarter,
        figures.longestBlock);
    return 0;
}
