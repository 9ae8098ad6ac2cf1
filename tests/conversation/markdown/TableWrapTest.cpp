/*
 * Renders tables in a narrow view and checks that cells wrap between words without the table
 * outgrowing the answer. Each case runs through the same steps: update the view, force the layout,
 * scan the line starts of every block, then measure the table's frame. A picture of the view is
 * saved at the end for each case that gets that far.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/WidgetPictures.h"

#include "conversation/markdown/AssistantMarkdownContentView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct TableCase {
    const char* name;
    const char* markdown;
};
using test::PrintTo;

// Each table pairs long words with a width that leaves little room, so a layout that shares out
// columns carelessly would have to split a word.
const TableCase tableCases[] = {
    {"long word beside long prose",
        "| Module | What it does |\n|---|---|\n| multiprocessing | Runs several interpreter processes in parallel, "
        "sidestepping the global interpreter lock for work bound by the processor |\n| threading | Threads |"},
    {"four columns of long words",
        "| Approach | Runs as | Cost | Advice |\n|---|---|---|---|\n"
        "| multiprocessing | processes | pickling | computation-heavy workloads |\n"
        "| asynchronous | coroutines | negligible | input-output-bound applications |"},
    {"code in a cell",
        "| Call | Meaning |\n|---|---|\n| `concurrent.futures.ProcessPoolExecutor` | a pool of worker processes "
        "that run submitted callables |"},
    {"words of a heading row", "| Interoperability | Maintainability | Observability |\n|---|---|---|\n| a | b | c |"},
};

// Every line of every cell starts at the cell's start or after white space.
QStringList linesBrokenInAWord(const QTextDocument& document)
{
    QStringList broken;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        for (int line = 1; layout && line < layout->lineCount(); ++line) {
            const int start = layout->lineAt(line).textStart();
            // The character before the line start decides. A space or a hyphen is a fair place to
            // wrap, so "input-" followed by "output" passes. If "threading" wrapped at 6, the
            // character before would be "d" and the list would gain "thread/ing".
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
    view.resize(420, 10);
    view.update(QString::fromUtf8(GetParam().markdown), 13);
    // Asking for the size makes Qt finish the layout, which it may otherwise do lazily. The line
    // positions and the frame's rectangle read below depend on it.
    view.document()->documentLayout()->documentSize();
    EXPECT_EQ(linesBrokenInAWord(*view.document()), QStringList {});
    const QTextTable* table = test::firstTable(*view.document());
    ASSERT_NE(table, nullptr);
    // The extra half pixel over the view's width of 420 leaves room for fractional layout sizes.
    // The cast is needed because frameBoundingRect() takes a non-const frame.
    EXPECT_LE(view.document()->documentLayout()->frameBoundingRect(const_cast<QTextTable*>(table)).width(), 420.5)
        << "the table is wider than the answer";
    ::test::saveWidgetPicture(view);
}

// Each table becomes a test of its own, so one failing does not hide the others.
INSTANTIATE_TEST_SUITE_P(Tables, TableWrapTest, testing::ValuesIn(tableCases), test::CaseName {});

} // namespace
} // namespace tarnwick
