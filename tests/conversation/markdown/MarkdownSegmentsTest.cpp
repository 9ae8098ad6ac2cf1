/*
 * Covers the cutting of Markdown into segments and the incremental rendering of an answer that
 * grows. The table-driven cases compare the exact pieces and check that they rejoin to the source.
 * The streaming test feeds one view growing prefixes and another the whole answer, then compares
 * text, code blocks and height.
 */
#include "MarkdownTestSupport.h"
#include "support/StreamingAnswer.h"

#include "conversation/markdown/AssistantMarkdownContentView.h"
#include "conversation/markdown/MarkdownSegments.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct SegmentCase {
    const char* name;
    QString markdown;
    QStringList segments;
};

class MarkdownSegmentsTest : public testing::TestWithParam<SegmentCase> { };

TEST_P(MarkdownSegmentsTest, CutsOnlyWhereBlocksCannotContinue)
{
    const QStringList segments = markdownSegments(GetParam().markdown);
    EXPECT_EQ(segments, GetParam().segments);
    // Cutting loses nothing: each cut consumes one newline, which the join puts back. For
    // "one\n\ntwo" the pieces "one\n" and "two" rejoin to the same text.
    EXPECT_EQ(segments.join(u'\n'), GetParam().markdown);
}

// A blank line alone does not justify a cut. Lists, quotes and open fences can continue after one,
// and a reference definition can change the meaning of text above it, so those inputs stay in one
// piece.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownSegmentsTest,
    testing::Values(SegmentCase {"paragraphs", u"one\n\ntwo"_s, {u"one\n"_s, u"two"_s}},
        SegmentCase {"no blank line", u"one\ntwo"_s, {u"one\ntwo"_s}},
        SegmentCase {"loose list stays whole", u"- a\n\n- b\n\nafter"_s, {u"- a\n\n- b\n"_s, u"after"_s}},
        SegmentCase {"ordered list stays whole", u"1. a\n\n2) b"_s, {u"1. a\n\n2) b"_s}},
        SegmentCase {"quote stays whole", u"> a\n\n> b"_s, {u"> a\n\n> b"_s}},
        SegmentCase {"indented continuation", u"- a\n\n  more"_s, {u"- a\n\n  more"_s}},
        SegmentCase {
            "fenced code with blank lines", u"```\na\n\nb\n```\n\nafter"_s, {u"```\na\n\nb\n```\n"_s, u"after"_s}},
        SegmentCase {"unclosed fence", u"~~~\na\n\nb"_s, {u"~~~\na\n\nb"_s}},
        SegmentCase {"reference definitions keep the text whole", u"[x]\n\n[x]: https://example.com"_s,
            {u"[x]\n\n[x]: https://example.com"_s}},
        SegmentCase {"a definition shown as code does not", u"```\n[x]: y\n```\n\nafter"_s,
            {u"```\n[x]: y\n```\n"_s, u"after"_s}},
        SegmentCase {
            "a fence line indented four spaces does not close", u"```\na\n    ```\n\nb"_s, {u"```\na\n    ```\n\nb"_s}},
        SegmentCase {
            "a fence line indented three spaces closes", u"```\na\n   ```\n\nb"_s, {u"```\na\n   ```\n"_s, u"b"_s}},
        SegmentCase {"a tab-indented fence line does not close", u"```\na\n\t```\n\nb"_s, {u"```\na\n\t```\n\nb"_s}},
        SegmentCase {"backticks in a backtick fence's info do not open", u"``` a`b\n\nc"_s, {u"``` a`b\n"_s, u"c"_s}}),
    test::NamedCase());

TEST(IncrementalRenderingTest, StreamedAnswerEndsLikeOneRendering)
{
    // Both views are measured, so style and fonts are fixed before either is built.
    test::pinWidgetLook();
    const MarkdownServices services = test::markdownTestServices();
    const QString answer = test::streamingAnswer(6'000);
    AssistantMarkdownContentView streamed(services);
    streamed.resize(500, 1);
    // The bound runs one step past the size so that the last prefix is the whole answer. With 6100
    // characters the final length is 6150, and left() then returns all of them.
    for (qsizetype length = 150; length < answer.size() + 150; length += 150)
        streamed.update(answer.left(length), 13);
    AssistantMarkdownContentView whole(services);
    whole.resize(500, 1);
    whole.update(answer, 13);
    EXPECT_EQ(streamed.document()->toPlainText(), whole.document()->toPlainText());
    EXPECT_EQ(streamed.codeBlocks().size(), whole.codeBlocks().size());
    // Heights are comparable only because both views have the same width, 500, and the same size
    // argument, 13.
    EXPECT_EQ(streamed.lastMeasured().height, whole.lastMeasured().height);
}

} // namespace
} // namespace tarnwick
