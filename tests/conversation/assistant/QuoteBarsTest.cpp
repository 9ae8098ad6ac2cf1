/*
 * Renders quotes that hold lists, code, math, tables and other quotes, and checks that the bar
 * beside them is painted without a break and that list markers take the quote's text colour. Each
 * quote runs from the word "start" to the word "end"; the test finds both in the laid-out
 * document, turns their heights into image rows and reads one pixel column between them. The
 * picture test saves all the quotes in one answer, together with oddly spaced task lists.
 */
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct QuoteCase {
    const char* name;
    const char* markdown; // a quote from "start" to "end", first in the answer
};
using test::PrintTo;

// The test searches for "start" and "end" and takes the first match, which may be part of a longer
// word and in any case. No text before the closing line may therefore contain those letters.
const QuoteCase quoteCases[] = {
    {"paragraphs", "> start\n>\n> middle\n>\n> end"},
    {"list", "> start\n>\n> - one\n> - two\n>   - nested\n>\n> end"},
    {"numbered list", "> start\n> 1. one\n> 2. two\n>\n> end"},
    {"loose list", "> start\n>\n> - one\n>\n> - two\n>\n> end"},
    {"task list", "> start\n> - [ ] open\n> - [x] done\n>\n> end"},
    {"code", "> start\n>\n> ```python\n> x = 1\n> ```\n>\n> end"},
    {"code in a list", "> start\n> - item\n>\n>   ```\n>   code\n>   ```\n>\n> end"},
    {"math", "> start\n>\n> $$x^2 + y^2$$\n>\n> end"},
    {"nested quote", "> start\n>\n> > inner\n> > - item\n>\n> end"},
    {"table", "> start\n>\n> | a | b |\n> |---|---|\n> | 1 | 2 |\n> | 3 | 4 |\n> | 5 | 6 |\n> | 7 | 8 |\n>\n> end"},
};

// Built from quoteCases before the tests run, for the picture test only.
const QString quoteAnswer = [] {
    QString answer;
    for (const QuoteCase& row : quoteCases)
        answer += u"**%1**\n\n%2\n\n"_s.arg(QString::fromUtf8(row.name), QString::fromUtf8(row.markdown));
    // These lists stand outside any quote and lack the two search words, so they are only in the
    // pictures and not in the table.
    return answer
        + u"**tasks with odd spacing**\n\n-  [ ] two spaces\n-   [x] three spaces\n* [X] star\n"
          u"1.  [ ] numbered\n"_s;
}();

using QuoteBarsTest = test::SharedServicesTest<QuoteCase>;

// The middle of the block that holds the word, in document coordinates; the caller multiplies by
// the device pixel ratio to get an image row.
qreal verticalCentre(const QTextDocument& document, const QString& word)
{
    const QTextBlock block = document.find(word).block();
    return document.documentLayout()->blockBoundingRect(block).center().y();
}

TEST_P(QuoteBarsTest, OneUnbrokenBarBesideEverythingTheQuoteHolds)
{
    AssistantMarkdownContentView view(*services);
    view.resize(420, 10);
    view.update(QString::fromUtf8(GetParam().markdown), 13);
    test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
    // RGB32 pixels read back as fully opaque, so they compare directly with QColor::rgb().
    const QImage image = ::test::renderWidget(view).convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    const QColor bar = view.palette().color(QPalette::Mid);
    // One logical pixel in from the left edge, where the bar is painted; at a ratio of 2 that is
    // device column 2.
    const int column = static_cast<int>(1 * scale);
    const int top = static_cast<int>(verticalCentre(*view.document(), u"start"_s) * scale);
    const int bottom = static_cast<int>(verticalCentre(*view.document(), u"end"_s) * scale);
    // If the end were not below the start, the loop would check no row and the test would pass
    // without looking at the bar.
    ASSERT_LT(top, bottom);
    // An assertion, so a broken bar is reported once, at its first bad row, and not again for each
    // row below.
    for (int y = top; y <= bottom; ++y)
        ASSERT_EQ(image.pixel(column, y), bar.rgb()) << "the bar breaks at y " << y / scale;

    // Markers are drawn in the quote's colour, like its text.
    const QColor quoteText = view.document()->find(u"start"_s).charFormat().foreground().color();
    // Without this difference, the marker check below would also pass for markers in the ordinary
    // text colour.
    EXPECT_NE(quoteText, view.palette().color(QPalette::Text));
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        // A tab stands between a marker and its item's text, which is how list items are found
        // here. The Python line is code and has no marker, so it is left out.
        if (block.text().contains(u'\t') && !block.text().contains(u"x = 1"_s)) {
            QTextCursor marker(block);
            // A cursor's charFormat describes the character before it, so it has to step past the
            // marker's first character to read the marker's colour.
            marker.movePosition(QTextCursor::NextCharacter);
            EXPECT_EQ(marker.charFormat().foreground().color(), quoteText) << block.text().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Quotes, QuoteBarsTest, testing::ValuesIn(quoteCases), test::CaseName {});

// Quotes holding lists, code and math, and task lists with odd spacing, as a person reads them.
TEST_F(QuoteBarsTest, QuotesAndTaskListsPictures)
{
    for (const ::test::Theme theme : {::test::Theme::light, ::test::Theme::dark}) {
        ::test::applyTheme(theme);
        for (const int width : {420, 720}) {
            AssistantMarkdownContentView view(*services);
            view.resize(width, 10);
            view.update(quoteAnswer, 13);
            test::spinUntil([&] { return !view.awaitsResources(); }, test::mathLiveness);
            ::test::saveWidgetPicture(
                view, u"%1-%2"_s.arg(theme == ::test::Theme::light ? u"light"_s : u"dark"_s).arg(width));
        }
    }
    ::test::applyTheme(::test::Theme::light);
}

} // namespace
} // namespace tarnwick
