/*
 * Pins down how the content view measures the height its text needs and takes that height itself.
 * Most cases set a width, call update with a text and a font size, and read the last measurement
 * back. They also fix when a measurement is skipped and when a resize brings a new one.
 */
#include "MarkdownTestSupport.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "conversation/assistant/FittingHeight.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

TEST(AppliedHeightTest, RoundsUpAndNeverGoesBelowOne)
{
    EXPECT_EQ(appliedHeight(120.3), 121);
    EXPECT_EQ(appliedHeight(120), 120);
    EXPECT_EQ(appliedHeight(0), 1);
}

// The paragraph has to wrap at the narrow widths used below, otherwise the comparisons of heights
// by width would not hold.
const QString measuredText = u"A paragraph long enough to wrap at a narrow width, with *emphasis* and `code`.\n\n"
                             u"- first item\n- second item\n\n```\nlet x = 1\n```\n"_s;

TEST(FittingHeightTest, NewViewHasHeightOneAndNoIntrinsicWidth)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    // A width of -1 tells Qt layouts that the view prefers none.
    EXPECT_EQ(view.sizeHint(), QSize(-1, 1));
    EXPECT_EQ(view.height(), 1);
    EXPECT_FALSE(view.updateFittingHeightIfNeeded());
}

TEST(FittingHeightTest, MeasuresAtTheSuperviewWidthWhenItHasNone)
{
    QWidget parent;
    parent.resize(600, 400);
    // Owned by the parent, which deletes it when it leaves the scope.
    auto* view = new AssistantMarkdownContentView(test::markdownTestServices(), &parent);
    // With no width of its own, the view has to fall back to the parent's 600.
    view->resize(0, 1);
    EXPECT_TRUE(view->update(measuredText, 13));
    EXPECT_EQ(view->lastMeasured().width, 600);
    EXPECT_GT(view->lastMeasured().height, 1);
    EXPECT_FALSE(view->updateFittingHeightIfNeeded()) << "nothing changed";
}

TEST(FittingHeightTest, SkipsTinyFontChangesAndMeasuresRealOnes)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(300, 1);
    EXPECT_TRUE(view.update(measuredText, 13));
    EXPECT_FALSE(view.update(measuredText, 13.005));
    // The skipped change leaves the stored size at 13, not 13.005.
    EXPECT_EQ(view.lastMeasured().fontSize, 13);
    EXPECT_TRUE(view.update(measuredText, 14));
    EXPECT_EQ(view.lastMeasured().fontSize, 14);
}

TEST(FittingHeightTest, EmptyAnswerKeepsAtLeastOnePoint)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(300, 1);
    view.update(QString(), 13);
    EXPECT_GE(view.height(), 1);
    // The cast drops a fraction, so a height rounded up matches only if the measurement holds the
    // rounded value.
    EXPECT_EQ(view.height(), static_cast<int>(view.lastMeasured().height));
}

TEST(FittingHeightTest, HeightFollowsWidthAndFontSize)
{
    // Uses a new view each time, so no earlier measurement can be reused.
    const auto measure = [](int width, qreal fontSize) {
        AssistantMarkdownContentView view(test::markdownTestServices());
        view.resize(width, 1);
        view.update(measuredText, fontSize);
        return view.lastMeasured().height;
    };
    const qreal narrowSmall = measure(240, 13);
    const qreal wideSmall = measure(600, 13);
    const qreal narrowLarge = measure(240, 17);
    const qreal wideLarge = measure(600, 17);
    std::printf("fitting heights: 240pt/13 = %g, 600pt/13 = %g, 240pt/17 = %g, 600pt/17 = %g\n", narrowSmall, wideSmall,
        narrowLarge, wideLarge);
    // Each check changes one thing: the width at a fixed font size, then the font size at a fixed
    // width.
    EXPECT_GT(narrowSmall, wideSmall);
    EXPECT_GT(narrowLarge, wideLarge);
    EXPECT_GT(narrowLarge, narrowSmall);
    EXPECT_GT(wideLarge, wideSmall);
}

TEST(FittingHeightTest, WiderViewIsRemeasuredAfterAResize)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(240, 1);
    view.update(measuredText, 13);
    const qreal narrow = view.lastMeasured().height;
    // Qt holds back the resize event of a hidden widget until it is shown, so the view must be
    // visible for the resize to act at once.
    view.show();
    view.resize(600, view.height());
    EXPECT_EQ(view.lastMeasured().width, 600);
    EXPECT_LT(view.lastMeasured().height, narrow);
    EXPECT_EQ(view.height(), static_cast<int>(view.lastMeasured().height));
}

} // namespace
} // namespace tarnwick
