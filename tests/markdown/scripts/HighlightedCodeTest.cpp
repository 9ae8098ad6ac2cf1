/*
 * Feeds highlighter output and the code it came from to highlightSpans, and checks the flat list
 * of runs that comes back. A run holds a start, a length and a class text, with positions counted
 * in the code and not in the markup. When the two texts disagree, the call gives no list at all.
 */
#include "support/LargeInputs.h"

#include "markdown/scripts/HighlightedCode.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

TEST(HighlightedCodeTest, NestedSpansCutTheOuterRunAroundTheInner)
{
    const QString html
        = uR"(<span class="hljs-function">def <span class="hljs-title function_">f</span>():</span> x &lt; &quot;y&quot;)"_s;
    const auto spans = highlightSpans(html, u"def f(): x < \"y\""_s);
    ASSERT_TRUE(spans);
    // "def " is 0 to 4, the title takes the one character at 4, and the outer class resumes at 5
    // for "():".
    const QList<HighlightSpan> expected {{0, 4, u"function"_s}, {4, 1, u"title function_"_s}, {5, 3, u"function"_s}};
    EXPECT_EQ(*spans, expected);
}

TEST(HighlightedCodeTest, OutputThatDoesNotSpellTheCodeIsRefused)
{
    // Refused in turn: other text, a span left open, and a tag other than span.
    EXPECT_FALSE(highlightSpans(u"<span class=\"hljs-keyword\">int</span>"_s, u"long"_s));
    EXPECT_FALSE(highlightSpans(u"<span class=\"hljs-keyword\">int"_s, u"int"_s));
    EXPECT_FALSE(highlightSpans(u"<b>int</b>"_s, u"int"_s));
    EXPECT_TRUE(highlightSpans(u"plain &amp; simple"_s, u"plain & simple"_s));
}

TEST(HighlightedCodeTest, LargeOutputIsReadInOnePass)
{
    // 400,000 characters took about a minute when every plain run searched the rest of the output.
    const auto [code, html] = test::highlightedCode(400'000);
    const auto spans = highlightSpans(html, code);
    ASSERT_TRUE(spans);
    ASSERT_EQ(spans->size() % 2, 0);
    EXPECT_EQ(code.sliced(spans->at(0).start, spans->at(0).length), u"if"_s);
    EXPECT_EQ(code.sliced(spans->at(1).start, spans->at(1).length), u"// step 0"_s);
    EXPECT_EQ(code.sliced(spans->last().start, 5), u"// st"_s);
}

TEST(HighlightedCodeTest, EntityWithoutItsEndIsRefusedAtOnce)
{
    // No semicolon follows the ampersand anywhere in the 100,000 characters.
    EXPECT_FALSE(highlightSpans(u"a &amp b"_s + u"x"_s.repeated(100'000), u"a & b"_s));
}

} // namespace
} // namespace tarnwick
