/*
 * Checks how Markdown text is cut into segments that can be rendered apart, and that a view fed an
 * answer bit by bit ends like a view given it at once. The table of cases runs through two paths:
 * the whole text in one call, and a MarkdownSegmenter that takes finished lines through addLines()
 * and the still unfinished last line through segments(). Further tests look at the flags that join
 * the chunks of a long table and at results kept while the segmenter goes on. The last two tests
 * compare two AssistantMarkdownContentView objects of equal width by plain text, number of code
 * blocks and measured height.
 */
#include "MarkdownTestSupport.h"
#include "WholeText.h"
#include "support/StreamingAnswer.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/rendering/MarkdownSegments.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct SegmentCase {
    const char* name;
    QString markdown;
    // Expected sources in order. The line feed between two segments belongs to neither, and a
    // blank line stays with the segment before it: "one\n\ntwo" gives "one\n" and "two". Joining
    // the segments with line feeds gives the markdown back, except where a table's header or
    // delimiter row is rewritten.
    QStringList segments;
};

using test::PrintTo;

// Takes the text alone, so the comparisons built on it do not notice wrong continuesTable or
// tableGoesOn flags; TableChunksSayHowTheyJoin checks those.
QStringList sources(const MarkdownSegmentation& segmentation)
{
    QStringList texts;
    for (const MarkdownSegment& segment : segmentation.segments)
        texts.append(segment.source);
    return texts;
}

class MarkdownSegmentsTest : public testing::TestWithParam<SegmentCase> { };

TEST_P(MarkdownSegmentsTest, CutsOnlyWhereBlocksCannotContinue)
{
    EXPECT_EQ(sources(test::markdownSegments(GetParam().markdown)), GetParam().segments);
}

// Feeds the lines to one segmenter and expects the cuts of the one-call test above. The results of
// segments() inside the loop are dropped: asking in between must not change what later calls give.
TEST_P(MarkdownSegmentsTest, LinesArrivingOneByOneCutTheSame)
{
    const QStringList lines = GetParam().markdown.split(u'\n');
    MarkdownSegmenter segmenter;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // What the lines so far give, with the next one still arriving.
        segmenter.segments({lines[i + 1].left(1)});
        segmenter.addLines({lines[i]});
    }
    // The last line has no line feed after it, so it is handed over as unfinished and never added.
    // For "one\n\ntwo", the loop adds "one" and the blank line, and "two" comes in here.
    EXPECT_EQ(sources(segmenter.segments({lines.last()})), GetParam().segments);
}

// A header, a delimiter row and 40 body rows, long enough to be cut into three chunks. Row 3, for
// example, reads "| 3 | 9 |".
const QString chunkedTable = [] {
    QString table = u"| n | square |\n|---|---|"_s;
    for (int row = 1; row <= 40; ++row)
        table += u"\n| %1 | %2 |"_s.arg(row).arg(row * row);
    return table;
}();

// Both ends are included. The format must stay the same as that of the rows in chunkedTable, since
// the chunks are compared as text.
QStringList tableRows(int from, int to)
{
    QStringList rows;
    for (int row = from; row <= to; ++row)
        rows.append(u"| %1 | %2 |"_s.arg(row).arg(row * row));
    return rows;
}

// A blank line cuts only where the block before it cannot go on, so lists, quotes and open fences
// stay whole across it, while a heading or a fence after a paragraph cuts without one. The long
// table's chunks hold 16, 16 and 9 rows, counting the real header in the first: 1 + 15, then 16 to
// 31, then 32 to 40. Later chunks start with a header "x" and the delimiter row, so that each
// still reads as a table. With 20 columns only the delimiter row is shortened, to 13 cells; header
// and body keep their 20.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownSegmentsTest,
    testing::Values(SegmentCase {"paragraphs", u"one\n\ntwo"_s, {u"one\n"_s, u"two"_s}},
        SegmentCase {"no blank line", u"one\ntwo"_s, {u"one\ntwo"_s}},
        SegmentCase {"loose list stays whole", u"- a\n\n- b\n\nafter"_s, {u"- a\n\n- b\n"_s, u"after"_s}},
        SegmentCase {"ordered list stays whole", u"1. a\n\n2) b"_s, {u"1. a\n\n2) b"_s}},
        SegmentCase {"quote stays whole", u"> a\n\n> b"_s, {u"> a\n\n> b"_s}},
        SegmentCase {"indented continuation", u"- a\n\n  more"_s, {u"- a\n\n  more"_s}},
        SegmentCase {"fenced code with blank lines ends a segment", u"```\na\n\nb\n```\n\nafter"_s,
            {u"```\na\n\nb\n```\n"_s, u"after"_s}},
        SegmentCase {"unclosed fence", u"~~~\na\n\nb"_s, {u"~~~\na\n\nb"_s}},
        SegmentCase {"reference definitions keep the text whole", u"[x]\n\n[x]: https://example.com"_s,
            {u"[x]\n\n[x]: https://example.com"_s}},
        SegmentCase {"a definition in a quote keeps the text whole", u"[x]\n\n> [x]: https://example.com"_s,
            {u"[x]\n\n> [x]: https://example.com"_s}},
        SegmentCase {"a definition shown as code does not", u"```\n[x]: y\n```\n\nafter"_s,
            {u"```\n[x]: y\n```\n"_s, u"after"_s}},
        SegmentCase {"a slice in fenced code of a list item does not",
            u"1. a\n   ```py\n   b = c[1:]\n   ```\n\nafter"_s,
            {u"1. a\n   ```py\n   b = c[1:]\n   ```\n"_s, u"after"_s}},
        SegmentCase {
            "a fence line indented four spaces does not close", u"```\na\n    ```\n\nb"_s, {u"```\na\n    ```\n\nb"_s}},
        SegmentCase {
            "a fence line indented three spaces closes", u"```\na\n   ```\n\nb"_s, {u"```\na\n   ```\n"_s, u"b"_s}},
        SegmentCase {"a tab-indented fence line does not close", u"```\na\n\t```\n\nb"_s, {u"```\na\n\t```\n\nb"_s}},
        SegmentCase {"backticks in a backtick fence's info do not open", u"``` a`b\n\nc"_s, {u"``` a`b\n"_s, u"c"_s}},
        SegmentCase {"a fence after a paragraph starts a segment", u"Intro:\n```py\nx\n```\nafter"_s,
            {u"Intro:"_s, u"```py\nx\n```"_s, u"after"_s}},
        SegmentCase {"a blank line ends a quote and the fence open in it",
            u"> ```\n> error\n\n```bash\nx\n```\n\nThen run:"_s,
            {u"> ```\n> error\n"_s, u"```bash\nx\n```\n"_s, u"Then run:"_s}},
        SegmentCase {"a fence in a list item stays with it", u"- a\n  ```\n  x\n  ```\n- b"_s,
            {u"- a\n  ```\n  x\n  ```\n- b"_s}},
        SegmentCase {"a heading ends a segment", u"# Title\n| a | b |\n|---|---|\n| 1 | 2 |"_s,
            {u"# Title"_s, u"| a | b |\n|---|---|\n| 1 | 2 |"_s}},
        SegmentCase {"fence and heading lines in a table are rows", u"| a |\n|---|\n| 1 |\n```\n# x\n\ny"_s,
            {u"| a |\n|---|\n| 1 |\n```\n# x\n"_s, u"y"_s}},
        SegmentCase {"a possible table after a rule keeps fence lines together", u"***\na|b\n---|---\n```\nx\n\ny"_s,
            {u"***\na|b\n---|---\n```\nx\n\ny"_s}},
        SegmentCase {"a long table goes in chunks", chunkedTable,
            {(QStringList {u"| n | square |"_s, u"|---|---|"_s} + tableRows(1, 15)).join(u'\n'),
                (QStringList {u"x"_s, u"|---|---|"_s} + tableRows(16, 31)).join(u'\n'),
                (QStringList {u"x"_s, u"|---|---|"_s} + tableRows(32, 40)).join(u'\n')}},
        SegmentCase {"a delimiter row keeps the shown columns only",
            u"%1\n%2\n%3"_s.arg(u"|h"_s.repeated(20), u"|---"_s.repeated(20), u"|c"_s.repeated(20)),
            {u"%1\n%2\n%3"_s.arg(u"|h"_s.repeated(20), u"|---"_s.repeated(13) + u"|"_s, u"|c"_s.repeated(20))}}),
    test::CaseName());

TEST(MarkdownSegmentsTest, TableChunksSayHowTheyJoin)
{
    const MarkdownSegmentation segmentation = test::markdownSegments(chunkedTable + u"\n\nafter"_s);
    // Three chunks of the table and the paragraph after it. The test must stop here on another
    // count, as the lines below index up to 3.
    ASSERT_EQ(segmentation.segments.size(), 4u);
    EXPECT_FALSE(segmentation.segments[0].continuesTable);
    EXPECT_TRUE(segmentation.segments[0].tableGoesOn);
    // The middle chunk is joined on both sides, so both of its flags are set; the first and last
    // chunks each have one.
    EXPECT_TRUE(segmentation.segments[1].continuesTable);
    EXPECT_TRUE(segmentation.segments[1].tableGoesOn);
    EXPECT_TRUE(segmentation.segments[2].continuesTable);
    EXPECT_FALSE(segmentation.segments[2].tableGoesOn);
    EXPECT_FALSE(segmentation.segments[3].continuesTable);
}

// A long open segment is written into buffers the segmenter takes again once let go of: each
// update cuts like the whole text, whether the earlier segmentations are still held or not, and
// those held keep their text; the fence closes and the text goes on as usual. A text with a
// reference definition is one long open segment.
TEST(MarkdownSegmentsTest, LongOpenSegmentIsRightWhetherEarlierOnesAreHeldOrNot)
{
    QStringList arriving;
    for (int line = 0; line < 8; ++line)
        arriving.append(u"int a%1 = %1;"_s.arg(line));
    // The first fence line closes the cpp fence of the first start, and the second one opens a new
    // fence that holds "short". After the other start, everything stays in one segment.
    arriving += QStringList {u"```"_s, QString(), u"after"_s, QString(), u"```"_s, u"short"_s};
    const QString starts[] = {u"intro\n\n```cpp\n"_s, u"[x]: https://example.com\n\n"_s};
    for (const auto& [start, held] : {std::pair {starts[0], true}, std::pair {starts[0], false},
             std::pair {starts[1], true}, std::pair {starts[1], false}}) {
        SCOPED_TRACE(start.toStdString() + (held ? "held" : "let go of"));
        MarkdownSegmenter segmenter;
        QString text = start + QString(100'000, u'x');
        segmenter.addLines(text.split(u'\n'));
        // Each held segmentation is paired with the sources it had when made. When nothing is held
        // this stays empty, and each segmentation is destroyed at the end of its turn.
        std::vector<std::pair<MarkdownSegmentation, QStringList>> kept;
        for (const QString& line : std::as_const(arriving)) {
            // The first eight lines arrive as "int a" before they are added in full; the later
            // ones have at most five characters and arrive whole.
            const QString begun = line.left(5);
            MarkdownSegmentation segmentation = segmenter.segments({begun});
            // Cut afresh from the text so far, which is why `text` has to grow by the same line as
            // the segmenter at the end of each turn.
            const QStringList expected = sources(test::markdownSegments(text + u'\n' + begun));
            EXPECT_EQ(sources(segmentation), expected);
            if (held)
                kept.emplace_back(std::move(segmentation), expected);
            segmenter.addLines({line});
            text += u'\n' + line;
        }
        // Checked only after the last update, when a buffer reused too early would show as changed
        // text in an earlier segmentation.
        for (const auto& [segmentation, expected] : kept)
            EXPECT_EQ(sources(segmentation), expected);
    }
}

TEST(IncrementalRenderingTest, StreamedAnswerEndsLikeOneRendering)
{
    const MarkdownServices services = test::markdownTestServices();
    const QString answer = test::streamingAnswer(6'000);
    AssistantMarkdownContentView streamed(services);
    streamed.resize(500, 1);
    // The bound goes one step past the size so that the last update carries the whole answer: at
    // 6,010 characters the last length is 6,150, and left() then returns the full string.
    for (qsizetype length = 150; length < answer.size() + 150; length += 150)
        streamed.update(answer.left(length), 13);
    AssistantMarkdownContentView whole(services);
    whole.resize(500, 1);
    whole.update(answer, 13);
    EXPECT_EQ(streamed.document()->toPlainText(), whole.document()->toPlainText());
    EXPECT_EQ(streamed.codeBlocks().size(), whole.codeBlocks().size());
    EXPECT_EQ(streamed.lastMeasured().height, whole.lastMeasured().height);
}

// md4c 0.4.8 ends the list item's fenced code at the second line and reads that line as a backtick
// fence that the third line closes: two code blocks, however the text arrives.
TEST(IncrementalRenderingTest, FenceAfterAListItemsFenceShowsAsMd4cReadsIt)
{
    const MarkdownServices services = test::markdownTestServices();
    const QString answer = u"1. ```\n`~~~\n```"_s;
    AssistantMarkdownContentView streamed(services);
    streamed.resize(500, 1);
    for (qsizetype length = 1; length <= answer.size(); ++length)
        streamed.update(answer.left(length), 13);
    AssistantMarkdownContentView whole(services);
    whole.resize(500, 1);
    whole.update(answer, 13);
    // The fixed count comes first, because comparing the two views alone would also pass if both
    // read the text wrongly in the same way.
    EXPECT_EQ(whole.codeBlocks().size(), 2u);
    EXPECT_EQ(streamed.codeBlocks().size(), whole.codeBlocks().size());
    EXPECT_EQ(streamed.document()->toPlainText(), whole.document()->toPlainText());
    EXPECT_EQ(streamed.lastMeasured().height, whole.lastMeasured().height);
}

} // namespace
} // namespace tarnwick
