#include "MarkdownTestSupport.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Whether anything is drawn on row `y` of the picture.
bool inked(const QImage& picture, int y, QRgb background)
{
    for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) != background)
            return true;
    }
    return false;
}

// The blank rows between the text of the first paragraph and what follows it, as painted.
std::optional<int> blankRowsBelowParagraph(
    const QString& name, const QString& following, int width, ::test::Theme theme)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(width, 10);
    view.update(u"An introduction of a few words.\n\n"_s + following, 13);
    view.setAnswerComplete(true);
    test::spinUntil([&] { return !view.rendersMore(); });
    const QImage picture = ::test::renderWidget(view).convertToFormat(QImage::Format_ARGB32);
    ::test::saveWidgetPicture(
        view, u"%1-%2-%3"_s.arg(name, theme == ::test::Theme::light ? u"light"_s : u"dark"_s).arg(width));
    const QRgb background = picture.pixel(picture.width() - 1, 0);
    int y = 0;
    while (y < picture.height() && !inked(picture, y, background))
        ++y;
    while (y < picture.height() && inked(picture, y, background))
        ++y;
    const int paragraphEnd = y;
    while (y < picture.height() && !inked(picture, y, background))
        ++y;
    if (y == picture.height())
        return std::nullopt;
    return y - paragraphEnd;
}

// A table after a paragraph keeps the same distance from it as a code box does.
TEST(BlockSpacingTest, ATableIsAsFarBelowTheTextAsACodeBox)
{
    for (const ::test::Theme theme : {::test::Theme::light, ::test::Theme::dark}) {
        ::test::applyTheme(theme);
        for (const int width : {420, 720}) {
            const std::optional<int> code = blankRowsBelowParagraph(u"code"_s, u"```sh\nls\n```\n"_s, width, theme);
            ASSERT_TRUE(code);
            EXPECT_GE(*code, 6);
            const std::optional<int> table
                = blankRowsBelowParagraph(u"table"_s, u"| a | b |\n|---|---|\n| 1 | 2 |\n"_s, width, theme);
            ASSERT_TRUE(table);
            EXPECT_NEAR(*table, *code, 1) << width;
        }
    }
    ::test::applyTheme(::test::Theme::light);
}

} // namespace
} // namespace tarnwick
