#include "MarkdownTestSupport.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Answers that went wrong before, as a reader sees them: a table whose 40th row is its widest, with
// formulas in cells, Windows line ends, a quoted fence left open, display math in a list item,
// one-letter formulas in text and in a quote, and numbers of four digits.
QString answerOfFixedCases()
{
    QString table = u"Here are the results:\r\n\r\n| n | name | value |\r\n|---|---|---:|\r\n"_s;
    for (int row = 1; row <= 39; ++row)
        table += u"| %1 | x | %2 |\r\n"_s.arg(row).arg(row * 7);
    table += u"| 40 | multiprocessing | 12345678901234 |\r\n| 41 | ratio $\\frac{a+b}{a}$ | $x$ |\r\n\r\n"_s;
    QString list;
    for (int item = 998; item <= 1001; ++item)
        list += u"%1. item %1 has enough words in it to wrap onto a second line in a narrow answer\n"_s.arg(item);
    return table
        + u"> ```\n> error: file not found\n\n```bash\ntouch file.txt\n```\n\nThen run:\n\n```bash\nls -l\n```\n\n"
          u"1. Square both sides:\n   $$\n   x^2 + y^2 = r^2\n   $$\n2. Solve for $y$ when $x$ and $n$ are known, "
          u"with `inline code` beside $a$.\n\n> A quoted formula $x^2$ and $y$ in the quote's colour.\n\n"_s
        + list;
}

class AnswerPicturesTest : public test::SharedServicesTest<int> { };

TEST_F(AnswerPicturesTest, FixedCasesInBothThemesAndWidths)
{
    for (const ::test::Theme theme : {::test::Theme::light, ::test::Theme::dark}) {
        ::test::applyTheme(theme);
        for (const int width : {420, 720}) {
            AssistantMarkdownContentView view(*services);
            view.resize(width, 10);
            view.update(answerOfFixedCases(), 13);
            view.setAnswerComplete(true);
            test::spinUntil([&] { return !view.awaitsResources() && !view.rendersMore(); }, test::mathLiveness);
            EXPECT_EQ(view.codeBlocks().size(), 3u);
            ::test::saveWidgetPicture(
                view, u"%1-%2"_s.arg(theme == ::test::Theme::light ? u"light"_s : u"dark"_s).arg(width));
        }
    }
    ::test::applyTheme(::test::Theme::light);
}

} // namespace
} // namespace tarnwick
