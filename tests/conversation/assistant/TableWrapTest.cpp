/*
 * Checks how Markdown tables share out the width of an answer, on the laid-out document rather
 * than on pixels. The wrap cases load a table into a view, let rendering and resources finish,
 * force the layout, then look for lines that start inside a word and for a table wider than the
 * view. The refit tests use answerLaidIn to build a shown view and then resize it, comparing line
 * counts or column constraints with a known width. Layout must be complete before lines are read,
 * so the tests ask for the document size first.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/LargeInputs.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// One table and the view width in pixels to lay it in; cases that leave the width out run at 420.
struct TableCase {
    const char* name;
    QString markdown;
    int width = 420;
};
using test::PrintTo;

// Short rows, then one more.
QString rowsThen(int rows, const QString& last)
{
    // The heading and its delimiter row are not counted in `rows`: rowsThen(39, last) writes rows
    // 1 to 39, so `last` is the 40th body row.
    QString table = u"| n | name | value |\n|---|---|---|"_s;
    for (int row = 1; row <= rows; ++row)
        table += u"\n| %1 | x | y |"_s.arg(row);
    return table + u'\n' + last;
}

// The refit tests below pick their tables by index, 0 and 1, so new cases belong after those two.
const TableCase tableCases[] = {
    {"long word beside long prose",
        u"| Module | What it does |\n|---|---|\n| multiprocessing | Runs several interpreter processes in parallel, "
        u"sidestepping the global interpreter lock for work bound by the processor |\n| threading | Threads |"_s},
    {"four columns of long words",
        u"| Approach | Runs as | Cost | Advice |\n|---|---|---|---|\n"
        u"| multiprocessing | processes | pickling | computation-heavy workloads |\n"
        u"| asynchronous | coroutines | negligible | input-output-bound applications |"_s},
    {"code in a cell",
        u"| Call | Meaning |\n|---|---|\n| `concurrent.futures.ProcessPoolExecutor` | a pool of worker processes "
        u"that run submitted callables |"_s},
    {"words of a heading row",
        u"| Interoperability | Maintainability | Observability |\n|---|---|---|\n| a | b | c |"_s},
    // Every row is measured, not only the first ones.
    {"a wide 40th row", rowsThen(39, u"| 40 | multiprocessing | 12345678901234 |"_s), 720},
    {"a wide 40th row in a narrow answer",
        rowsThen(39, u"| 40 | multiprocessing | runs several processes in parallel beside the lock |"_s)},
    {"a table of 5,000 rows", test::tableOfRows(5000), 720},
    {"inline code late in a table", rowsThen(20, u"| 21 | `$HOME` on most systems | the user's folder |"_s), 720},
    {"inline formulas in cells",
        u"| Name | Formula |\n|---|---|\n| ratio | $\\frac{a+b}{a} = \\frac{a}{b}$ |\n| sum | $\\sum_{k=1}^{n} k^2$ |"_s,
        720},
};

// Every line of every cell starts at the cell's start or after white space.
QStringList linesBrokenInAWord(const QTextDocument& document)
{
    // Each entry is the whole block with a slash at the break, so a failure shows where it
    // happened: "multiprocessing" broken after five characters gives "multi/processing". An empty
    // list means that no word was split.
    QStringList broken;
    // Walking the document block by block also passes through the paragraphs inside table cells,
    // so no separate walk over rows and columns is needed.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        // Starts at the second line, because the first one begins at the start of the block and
        // can't split a word.
        for (int line = 1; layout && line < layout->lineCount(); ++line) {
            const int start = layout->lineAt(line).textStart();
            // A hyphen counts as a place to break, as white space does: "input-output-bound" may
            // continue after "input-", where the character before the new line is the hyphen.
            if (start > 0 && start < text.size() && !text[start - 1].isSpace() && text[start - 1] != u'-')
                broken.append(text.first(start) + u'/' + text.sliced(start));
        }
    }
    return broken;
}

using TableWrapTest = testing::TestWithParam<TableCase>;

TEST_P(TableWrapTest, NarrowTableWrapsBetweenWords)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    const int width = GetParam().width;
    view.resize(width, 10);
    view.update(GetParam().markdown, 13);
    view.setAnswerComplete(true);
    // Formulas change the width of their cells when they arrive, so waiting for the rendering
    // alone could measure columns that are still to change.
    test::spinUntil([&] { return !view.rendersMore() && !view.awaitsResources(); }, test::mathLiveness);
    // Called for its effect: asking for the size makes the layout finish, and the line and frame
    // positions read below depend on that.
    view.document()->documentLayout()->documentSize();
    // At most five broken words are compared, which keeps the message short when a table of
    // thousands of rows fails.
    EXPECT_EQ(linesBrokenInAWord(*view.document()).mid(0, 5), QStringList {});
    const QTextTable* table = test::firstTable(*view.document());
    ASSERT_NE(table, nullptr);
    // Layout widths are fractional, hence half a pixel of slack: at 420 a table may measure up to
    // 420.5. The cast is there because frameBoundingRect takes a non-const frame, though it only
    // reads it.
    EXPECT_LE(view.document()->documentLayout()->frameBoundingRect(const_cast<QTextTable*>(table)).width(), width + 0.5)
        << "the table is wider than the answer";
    if (GetParam().markdown.size() < 10'000)
        ::test::saveWidgetPicture(view);
}

INSTANTIATE_TEST_SUITE_P(Tables, TableWrapTest, testing::ValuesIn(tableCases), test::CaseName {});

// An answer laid in complete at `width`, shown, so that it sees its new widths as they come.
std::unique_ptr<AssistantMarkdownContentView> answerLaidIn(const QString& markdown, int width)
{
    // Waits for rendering but not for resources, so it suits tables without formulas, such as the
    // two used below.
    auto view = std::make_unique<AssistantMarkdownContentView>(test::markdownTestServices());
    view->resize(width, 10);
    view->show();
    view->update(markdown, 13);
    view->setAnswerComplete(true);
    test::spinUntil([&] { return !view->rendersMore(); });
    view->document()->documentLayout()->documentSize();
    return view;
}

// A table laid in while its answer was narrow takes the room it gets once the answer widens, and
// gives it back when it narrows again.
TEST(TableRefitTest, ColumnsFollowTheWidthOfTheAnswer)
{
    const auto view = answerLaidIn(tableCases[1].markdown, 200);
    // Counts the lines beyond the first in every block: a cell on three lines adds two, one on a
    // single line adds nothing. The size is asked for on each call so that the count belongs to
    // the latest width.
    const auto wrappedLines = [&] {
        view->document()->documentLayout()->documentSize();
        int wrapped = 0;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            wrapped += block.layout()->lineCount() - 1;
        return wrapped;
    };
    const int narrow = wrappedLines();
    // Without some wrapping at 200 pixels, the zero expected at 720 would prove nothing.
    EXPECT_GT(narrow, 0);
    view->resize(720, 10);
    EXPECT_EQ(wrappedLines(), 0) << "every cell on one line";
    view->resize(200, 10);
    EXPECT_EQ(wrappedLines(), narrow);
}

// A table in a list item refits to the room beside the list's indent: at each width its columns
// are those of the same answer laid in at that width.
TEST(TableRefitTest, ATableInAListItemKeepsBesideTheIndent)
{
    // Three spaces match the width of "1. ", which keeps every line of the table inside the list
    // item. The table is copied first because replace() changes the string it is called on.
    const QString markdown = u"1. Modules:\n\n   "_s + QString(tableCases[0].markdown).replace(u"\n"_s, u"\n   "_s);
    const auto view = answerLaidIn(markdown, 320);
    // Goes wide and then back to the starting width, so both growing and shrinking are compared
    // with a fresh layout.
    for (const int width : {720, 320}) {
        view->resize(width, 10);
        QTextDocument& document = *view->document();
        QTextTable* table = test::firstTable(document);
        ASSERT_NE(table, nullptr);
        ASSERT_GT(table->format().leftMargin(), 0) << "in the list item";
        // The fresh view is destroyed at the end of this statement; only the format, held by
        // value, is used afterwards.
        const QTextTableFormat laidIn = test::firstTable(*answerLaidIn(markdown, width)->document())->format();
        EXPECT_EQ(table->format().columnWidthConstraints(), laidIn.columnWidthConstraints()) << "at " << width;
        EXPECT_EQ(table->format().width(), laidIn.width()) << "at " << width;
    }
}

} // namespace
} // namespace tarnwick
