/*
 * Compares the preprocessor's output with exact expected text, character for character. The table
 * covers display math turned into fenced blocks, fences whose content is left alone, task boxes
 * turned into symbols, and line ends brought down to a single line feed. One table feeds two
 * tests: the first passes the input whole, the second gives it Windows line ends and passes it
 * both whole and as a growing prefix. A case added to the table must therefore hold for all of
 * these routes.
 */
#include "MarkdownTestSupport.h"
#include "WholeText.h"
#include "markdown/source/MarkdownPreprocessor.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct PreprocessCase {
    const char* name;
    QString input;
    // The complete output, including any closing fence the preprocessor adds for math left open.
    QString expected;
};

using test::PrintTo;

class PreprocessedMarkdownTest : public testing::TestWithParam<PreprocessCase> { };

// Takes the input as it stands, including the cases with carriage returns that the other test
// skips.
TEST_P(PreprocessedMarkdownTest, RewritesCharacterForCharacter)
{
    const PreprocessCase& c = GetParam();
    EXPECT_EQ(test::preprocessedMarkdown(c.input), c.expected) << "input: " << c.input.toStdString();
}

// An opening "$$" becomes this line and a closing one becomes the line below. For example "$$x$$"
// turns into three lines: the opening fence, x, and the closing fence.
const QString open = u"```math"_s;
const QString close = u"```"_s;

// The cases sit in near pairs that mark where a rule stops. "$$x$$" is math, but "$$$$" has
// nothing between its delimiters and stays text. "- [ ] a" gets a symbol, but with no space or two
// spaces before the box it is unchanged. Inside a list item the fences and formula lines take the
// indentation of the item's text: after "1. a" that is three spaces, even for a formula line
// written with none. Math left open gets a closing fence, while an ordinary code fence left open
// does not. Change a rule only together with both sides of its pair.
INSTANTIATE_TEST_SUITE_P(Cases, PreprocessedMarkdownTest,
    testing::Values(
        // Display math.
        PreprocessCase {"math block", u"$$\nx^2 + y\n$$"_s, open + u"\nx^2 + y\n"_s + close},
        PreprocessCase {"one-line math", u"$$ a+b $$"_s, open + u"\na+b\n"_s + close},
        PreprocessCase {"five-character math", u"$$x$$"_s, open + u"\nx\n"_s + close},
        PreprocessCase {"four dollars are text", u"$$$$"_s, u"$$$$"_s},
        PreprocessCase {"indented delimiters", u"  $$\nx\n\t$$"_s, open + u"\nx\n"_s + close},
        PreprocessCase {"math in a list item stays in it", u"1. a\n   $$\n   x\n   $$\n2. b"_s,
            u"1. a\n   "_s + open + u"\n   x\n   "_s + close + u"\n2. b"_s},
        PreprocessCase {"one-line math in a nested item", u"- a\n  - b\n\n    $$ x $$"_s,
            u"- a\n  - b\n\n    "_s + open + u"\n    x\n    "_s + close},
        PreprocessCase {"less indented formula lines stay in the item", u"1. a\n   $$\nx\n\t$$"_s,
            u"1. a\n   "_s + open + u"\n   x\n   "_s + close},
        PreprocessCase {
            "math after the list has ended", u"- a\n\nb\n  $$\nx\n$$"_s, u"- a\n\nb\n"_s + open + u"\nx\n"_s + close},
        PreprocessCase {"unclosed math in an item is closed there", u"- a\n  $$\n  x"_s,
            u"- a\n  "_s + open + u"\n  x\n  "_s + close},
        PreprocessCase {"unclosed math is closed", u"$$\nx"_s, open + u"\nx\n"_s + close},
        PreprocessCase {"opening on the last line", u"text\n$$"_s, u"text\n"_s + open + u"\n"_s + close},
        PreprocessCase {
            "math keeps task items and fences", u"$$\n- [ ] a\n```\n$$"_s, open + u"\n- [ ] a\n```\n"_s + close},
        // Code fences.
        PreprocessCase {"fence keeps math and tasks", u"```swift\n$$\n- [x] a\n```\n- [x] b"_s,
            u"```swift\n$$\n- [x] a\n```\n- \u2611 b"_s},
        PreprocessCase {"four backticks close a fence of three", u"```py\n$$\n    ````\n$$"_s,
            u"```py\n$$\n    ````\n"_s + open + u"\n"_s + close},
        PreprocessCase {"two backticks do not close", u"```\n``\n$$"_s, u"```\n``\n$$"_s},
        PreprocessCase {"tildes do not close backticks", u"```\n~~~\n$$"_s, u"```\n~~~\n$$"_s},
        PreprocessCase {"text after the run does not close", u"```\n``` x\n$$"_s, u"```\n``` x\n$$"_s},
        PreprocessCase {"three do not close four", u"````\n```\n$$"_s, u"````\n```\n$$"_s},
        PreprocessCase {"unclosed fence stays open", u"~~~\ncode"_s, u"~~~\ncode"_s},
        PreprocessCase {"tab-indented fence opens", u"\t```\n$$\n```"_s, u"\t```\n$$\n```"_s},
        // As md4c reads fence lines.
        PreprocessCase {"a backtick after a backtick run does not open", u"``` a`b\n$$\nx\n$$"_s,
            u"``` a`b\n"_s + open + u"\nx\n"_s + close},
        PreprocessCase {"a combining mark after the run still opens", u"```\u0301\n$$"_s, u"```\u0301\n$$"_s},
        PreprocessCase {"two backticks are text", u"``\n$$"_s, u"``\n"_s + open + u"\n"_s + close},
        PreprocessCase {"inline code is text", u"`x`\n- [ ] y"_s, u"`x`\n- \u2610 y"_s},
        // Task boxes.
        PreprocessCase {"dash and empty box", u"- [ ] buy milk"_s, u"- \u2610 buy milk"_s},
        PreprocessCase {"indented asterisk and X", u"   * [X] done"_s, u"   * \u2611 done"_s},
        PreprocessCase {"number and dot", u"10. [x] ten"_s, u"10. \u2611 ten"_s},
        PreprocessCase {"number and parenthesis at the end", u"3) [ ]"_s, u"3) \u2610"_s},
        PreprocessCase {"box directly followed by text", u"- [ ]text"_s, u"- \u2610text"_s},
        PreprocessCase {"Arabic-Indic number", u"\u0663. [x] a"_s, u"\u0663. \u2611 a"_s},
        PreprocessCase {"CJK numeral", u"\u4E09. [x] a"_s, u"\u4E09. \u2611 a"_s},
        PreprocessCase {"no-break space after the marker", u"-\u00A0[ ] a"_s, u"-\u00A0\u2610 a"_s},
        PreprocessCase {"no space after the marker", u"-[ ] a"_s, u"-[ ] a"_s},
        PreprocessCase {"two spaces before the box", u"-  [ ] a"_s, u"-  [ ] a"_s},
        PreprocessCase {"box without a marker", u"[ ] a"_s, u"[ ] a"_s},
        PreprocessCase {"number directly followed by the box", u"1.[x] a"_s, u"1.[x] a"_s},
        PreprocessCase {"other letter in the box", u"- [y] a"_s, u"- [y] a"_s},
        PreprocessCase {"combining mark makes another character", u"- [x\u0301] a"_s, u"- [x\u0301] a"_s},
        PreprocessCase {"number and dot at the end", u"1."_s, u"1."_s},
        PreprocessCase {"white-space line", u" \t "_s, u" \t "_s},
        // Lines.
        PreprocessCase {"carriage return and line feed", u"a\r\nb\r\n"_s, u"a\nb\n"_s},
        PreprocessCase {"carriage returns alone", u"a\rb\r\rc"_s, u"a\nb\n\nc"_s},
        PreprocessCase {"carriage return at the end", u"a\r"_s, u"a"_s},
        PreprocessCase {"Unicode separators", u"a\u2028b\u0085c"_s, u"a\nb\nc"_s},
        PreprocessCase {"empty text", QString(), QString()},
        PreprocessCase {
            "NUL characters are replaced", u"a\0b\n$$\n\0\n$$"_s, u"a\ufffdb\n"_s + open + u"\n\ufffd\n"_s + close},
        PreprocessCase {"combining mark on the delimiter", u"$$\u0301"_s, u"$$\u0301"_s},
        PreprocessCase {"no-break spaces are trimmed", u"\u00A0$$\u3000"_s, open + u"\n"_s + close}),
    test::CaseName());

// Windows line ends, everywhere, arriving in any pieces.
QString withCarriageReturns(const QString& text)
{
    // Works on a copy, because QString::replace changes the string it is called on.
    return QString(text).replace(u"\n"_s, u"\r\n"_s);
}

// Since the expected text is the same as for plain line feeds, no carriage return may survive, not
// even inside code or math.
TEST_P(PreprocessedMarkdownTest, CarriageReturnAndLineFeedAreOneLineEnd)
{
    const QString input = GetParam().input;
    // Replacing the line feed of an existing "\r\n" would give "\r\r\n", which is two line ends
    // and no longer matches the expected text.
    if (input.contains(u'\r'))
        GTEST_SKIP() << "already has carriage returns";
    const QString windows = withCarriageReturns(input);
    EXPECT_EQ(test::preprocessedMarkdown(windows), GetParam().expected);
    // One preprocessor lives through the whole loop, so whatever it keeps between updates is
    // tested too.
    MarkdownPreprocessor streamed;
    // Every update gets the text from its start, one character longer than before. For "a\nb" the
    // prefixes are "a", "a\r", "a\r\n" and "a\r\nb". The second ends between the two halves of a
    // line end, and the line feed that follows must not count as another one. Empty input makes no
    // update at all.
    for (qsizetype length = 1; length <= windows.size(); ++length)
        streamed.update(windows.left(length));
    // Only the final text is compared; what the prefixes gave along the way is not checked.
    EXPECT_EQ(streamed.text(), GetParam().expected);
}

} // namespace
} // namespace tarnwick
