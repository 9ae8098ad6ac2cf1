/*
 * Renders a small diff in the light and the dark theme and compares the colours of a context, a
 * removed and an added line. The colours come from the character formats in the document, read
 * once highlighting has arrived.
 */
#include "MarkdownTestSupport.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::contrast;

struct LineLook {
    QColor text;
    QColor background; // the line's own tint, else the code box's
};

class DiffColoursTest : public testing::TestWithParam<::test::Theme> {
protected:
    // The theme outlives a single test, so it is put back even when an assertion ends the test
    // early.
    void TearDown() override { ::test::applyTheme(::test::Theme::light); }
};

TEST_P(DiffColoursTest, ChangedLinesStandApartFromContextLines)
{
    ::test::applyTheme(GetParam());
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(420, 10);
    view.update(u"```diff\n context line\n-removed line\n+added line\n```\n"_s, 13);
    // Finds a line by its words and reads the format of the first fragment in its block, which
    // starts at the diff sign or the leading blank.
    const auto lookOf = [&](const QString& line) {
        const QTextBlock block = view.document()->find(line).block();
        const QTextCharFormat format = block.begin().fragment().charFormat();
        const QColor box = view.palette().color(QPalette::Base);
        // A format without a background still returns a colour from its brush, black by default,
        // so the style has to be asked first.
        return LineLook {format.foreground().color(),
            format.background().style() == Qt::NoBrush ? box : format.background().color()};
    };
    // Highlighting comes after the first rendering; until then all three lines have the plain text
    // colour.
    test::spinUntil(
        [&] { return lookOf(u"removed line"_s).text != view.palette().color(QPalette::Text); }, test::mathLiveness);
    const LineLook context = lookOf(u"context line"_s);
    const LineLook removed = lookOf(u"removed line"_s);
    const LineLook added = lookOf(u"added line"_s);
    for (const LineLook& changed : {removed, added}) {
        EXPECT_GE(contrast(changed.text, changed.background), 4.5) << "hard to read";
        EXPECT_GE(contrast(changed.background, context.background), 1.1) << "looks like a context line";
    }
    // The loop compares each tint with the context line only, so one tint shared by both would
    // pass it.
    EXPECT_NE(removed.background, added.background);
    ::test::saveWidgetPicture(view);
}

INSTANTIATE_TEST_SUITE_P(Themes, DiffColoursTest, testing::Values(::test::Theme::light, ::test::Theme::dark),
    [](const testing::TestParamInfo<::test::Theme>& theme) {
        return theme.param == ::test::Theme::light ? std::string("light") : std::string("dark");
    });

} // namespace
} // namespace tarnwick
