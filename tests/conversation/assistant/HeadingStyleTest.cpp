/*
 * Measures the space around a heading set between two paragraphs and looks for the rule beneath
 * it. Distances come from the document's layout, the rule from the pixels of the rendered view.
 * Whether a level has a rule decides both the space expected below it and the number of ruled
 * rows.
 */
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct HeadingCase {
    const char* name;
    int level;
    bool rule; // a rule under it
};
using test::PrintTo;

const HeadingCase headingCases[] = {
    {"level one", 1, true},
    {"level two", 2, true},
    {"level three", 3, false},
    {"level four", 4, false},
    {"level six", 6, false},
};

using HeadingStyleTest = testing::TestWithParam<HeadingCase>;

// GitHub's spacing (1.5 em above, 1 em below; with the rule, 0.3 em to it and 1 em after it) at a
// 13 px body font.
TEST_P(HeadingStyleTest, SpacedAndRuledAsGitHubDrawsThem)
{
    const HeadingCase& row = GetParam();
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(420, 10);
    // The level is the number of hash signs, so level 3 gives "### Heading".
    view.update(u"Text above\n\n%1 Heading\n\nText below"_s.arg(QString(row.level, u'#')), 13);
    const QTextDocument& document = *view.document();
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    const QRectF above = layout.blockBoundingRect(document.find(u"Text above"_s).block());
    const QRectF heading = layout.blockBoundingRect(document.find(u"Heading"_s).block());
    const QRectF below = layout.blockBoundingRect(document.find(u"Text below"_s).block());
    // 1.5 * 13 = 19.5, give or take a pixel for rounding.
    EXPECT_NEAR(heading.top() - above.bottom(), 1.5 * 13, 1);
    // With a rule 1.3 * 13 + 1 = 17.9, where the 1 is the thickness of the rule itself; without
    // one 13.
    EXPECT_NEAR(below.top() - heading.bottom(), row.rule ? 1.3 * 13 + 1 : 13, 1);

    // This format has no transparency, so its pixels can be compared directly with the opaque
    // value from rgb().
    const QImage image = ::test::renderWidget(view).convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    const QRgb line = view.palette().color(QPalette::Mid).rgb();
    int ruleRows = 0;
    // The layout counts in logical units and the image in device pixels, so the bounds are scaled
    // before rows are read.
    for (int y = static_cast<int>(heading.bottom() * scale); y < static_cast<int>(below.top() * scale); ++y) {
        int inked = 0;
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) == line ? 1 : 0;
        // More than nine tenths of the row must have the rule's colour, at scale 1 more than 378
        // of 420 pixels, so a few stray pixels of that colour do not count.
        ruleRows += inked > image.width() * 9 / 10 ? 1 : 0;
    }
    // A rule one unit thick covers as many pixel rows as the scale, two on a display with ratio 2.
    EXPECT_EQ(ruleRows, row.rule ? static_cast<int>(scale) : 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, HeadingStyleTest, testing::ValuesIn(headingCases), test::CaseName {});

// A heading that opens the answer has no space above it.
TEST(HeadingAtTopTest, NoSpaceAbove)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(420, 10);
    view.update(u"# Title\n\nText"_s, 13);
    EXPECT_EQ(view.document()->documentLayout()->blockBoundingRect(view.document()->begin()).top(), 0);
}

} // namespace
} // namespace tarnwick
