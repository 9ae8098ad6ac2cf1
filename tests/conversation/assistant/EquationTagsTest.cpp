/*
 * Checks how an equation tag becomes a label that follows the formula on the same line. A table
 * compares the rewritten TeX with what is expected, and a second test sends tagged formulas
 * through a view to see them typeset.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/math/EquationTags.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct TagCase {
    const char* name;
    QString tex;
    QString rewritten;
};
using test::PrintTo;

// A plain tag gets round brackets about its label, a starred one keeps the label as written. The
// blank before the tag stays and the replacement brings its own, hence the two blanks in the
// results. An escaped brace does not end the label. From "no tag" on, the TeX must come back
// unchanged; in the last row the two backslashes are a line break and "tag" is a plain word.
const TagCase tagCases[] = {
    {"numbered", u"E = mc^2 \\tag{1}"_s, u"E = mc^2  \\qquad \\mathrm{(1)}"_s},
    {"starred", u"a + b \\tag*{(A)}"_s, u"a + b  \\qquad \\mathrm{(A)}"_s},
    {"space before the label", u"x \\tag {2.1}"_s, u"x  \\qquad \\mathrm{(2.1)}"_s},
    {"braces in the label", u"y \\tag{\\text{a}}"_s, u"y  \\qquad \\mathrm{(\\text{a})}"_s},
    {"escaped brace in the label", u"z \\tag{\\}}"_s, u"z  \\qquad \\mathrm{(\\})}"_s},
    {"in an aligned block", u"\\begin{aligned} a &= b \\end{aligned} \\tag{3}"_s,
        u"\\begin{aligned} a &= b \\end{aligned}  \\qquad \\mathrm{(3)}"_s},
    {"no tag", u"\\frac{1}{2}"_s, u"\\frac{1}{2}"_s},
    {"another command", u"\\tagged{1}"_s, u"\\tagged{1}"_s},
    {"label never closed", u"x \\tag{1"_s, u"x \\tag{1"_s},
    {"tag without a label", u"x \\tag y"_s, u"x \\tag y"_s},
    {"a line break before the word tag", u"a \\\\tag{1}"_s, u"a \\\\tag{1}"_s},
};

class EquationTagsTest : public testing::TestWithParam<TagCase> { };

TEST_P(EquationTagsTest, LabelFollowsTheFormula)
{
    EXPECT_EQ(withTagsInline(GetParam().tex), GetParam().rewritten);
}

INSTANTIATE_TEST_SUITE_P(Tags, EquationTagsTest, testing::ValuesIn(tagCases), test::CaseName {});

TEST(TaggedFormulaTest, IsTypesetNotShownAsSource)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(420, 10);
    view.update(
        u"$$\nE = mc^2 \\tag{1}\n$$\n\n$$\n\\begin{aligned} a &= b + c \\\\ d &= e \\end{aligned} \\tag*{(B)}\n$$"_s,
        13);
    test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
    // One image for each of the two display formulas; one that failed would show as text and be
    // missing from the count.
    EXPECT_EQ(test::imageFormats(*view.document(), true).size(), 2);
    EXPECT_FALSE(view.document()->toPlainText().contains(u"\\tag"_s));
    ::test::saveWidgetPicture(view);
}

} // namespace
} // namespace tarnwick
