/*
 * Checks how highlighter HTML becomes spans over plain code: entities are decoded, nested elements
 * are flattened into runs, and markup that does not reproduce the code yields no result.
 */
#include "conversation/markdown/HighlightedCode.h"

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
    // Offsets count characters of the decoded code: "def " fills 0 to 3, "f" is 4 and "():" fills
    // 5 to 7.
    const QList<HighlightSpan> expected {{0, 4, u"function"_s}, {4, 1, u"title function_"_s}, {5, 3, u"function"_s}};
    EXPECT_EQ(*spans, expected);
}

TEST(HighlightedCodeTest, OutputThatDoesNotSpellTheCodeIsRefused)
{
    EXPECT_FALSE(highlightSpans(u"<span class=\"hljs-keyword\">int</span>"_s, u"long"_s));
    // The text matches here, but the span is never closed.
    EXPECT_FALSE(highlightSpans(u"<span class=\"hljs-keyword\">int"_s, u"int"_s));
    EXPECT_FALSE(highlightSpans(u"<b>int</b>"_s, u"int"_s));
    EXPECT_TRUE(highlightSpans(u"plain &amp; simple"_s, u"plain & simple"_s));
}

} // namespace
} // namespace tarnwick
