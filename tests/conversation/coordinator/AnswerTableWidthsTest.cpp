// The columns of an answer's table as the transcript shows them, after later questions and in the
// main window the conversation moves to.
#include "CoordinatorFixture.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "conversation/overlay/OverlayPanelController.h"
#include "conversation/overlay/TarnwickOverlayPanel.h"
#include "conversation/window/MainConversationWindowController.h"
#include "conversation/window/TarnwickMainWindow.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnwick::test {
namespace {

using namespace Qt::StringLiterals;

// Short first and last columns beside a long middle one: columns fitted to their text differ
// clearly from columns shared out evenly. Line ends escaped as the event stream's JSON has them.
const QByteArray tableAnswer = R"(Steps:\n\n| Step | What happens | Time |\n|---|---|---|\n)"
                               R"(| 1 | The request is read and checked | 2 ms |\n)"
                               R"(| 2 | The answer is written back | 5 ms |\n)";

// The first table of the answers under `root`, laid out.
QTextTable& firstTable(const QWidget& root)
{
    const auto answers = root.findChildren<AssistantMarkdownContentView*>();
    for (AssistantMarkdownContentView* answer : answers) {
        QTextDocument& document = *answer->document();
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        layout->documentSize();
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(frame))
                return *table;
        }
    }
    throw std::runtime_error("no table shown");
}

// The widths of the first table's columns, in pixels.
QList<int> firstTableColumns(const QWidget& root)
{
    QTextTable& table = firstTable(root);
    QAbstractTextDocumentLayout* layout = table.document()->documentLayout();
    QList<int> starts;
    for (int column = 0; column < table.columns(); ++column)
        starts.append(qRound(layout->blockBoundingRect(table.cellAt(0, column).firstCursorPosition().block()).left()));
    starts.append(qRound(layout->frameBoundingRect(&table).right()));
    QList<int> widths;
    for (qsizetype i = 1; i < starts.size(); ++i)
        widths.append(starts[i] - starts[i - 1]);
    return widths;
}

// The cells of the first table whose text wraps.
int wrappedCells(const QWidget& root)
{
    const QTextTable& table = firstTable(root);
    int wrapped = 0;
    for (int row = 0; row < table.rows(); ++row) {
        for (int column = 0; column < table.columns(); ++column)
            wrapped += table.cellAt(row, column).firstCursorPosition().block().layout()->lineCount() > 1 ? 1 : 0;
    }
    return wrapped;
}

class AnswerTableWidthsTest : public CoordinatorFixture { };

TEST_F(AnswerTableWidthsTest, ATableKeepsItsColumnsAfterTheNextQuestionAndInTheMainWindow)
{
    coordinator().showOverlay();
    waitForPresentedOverlay();
    const std::shared_ptr<ChatViewModel> viewModel = overlay().viewModel();
    onResponses(answer({tableAnswer.first(40), tableAnswer.sliced(40)}));
    ask(*viewModel, u"How is a request served?"_s);
    waitUntilIdle(*viewModel);
    settle();
    const QList<int> fitted = firstTableColumns(panel());
    ASSERT_EQ(fitted.size(), 3);
    EXPECT_GT(fitted[1], fitted[0] + 40) << "the long column is the widest: " << testing::PrintToString(fitted);
    EXPECT_GT(fitted[1], fitted[2] + 40) << testing::PrintToString(fitted);
    EXPECT_EQ(wrappedCells(panel()), 0) << "the table fits the answer: " << testing::PrintToString(fitted);

    onResponses(answer({"A second answer."}));
    ask(*viewModel, u"And then?"_s);
    waitUntilIdle(*viewModel);
    settle();
    EXPECT_EQ(firstTableColumns(panel()), fitted) << "after the next question";
    ::test::saveWidgetPicture(panel(), u"overlay"_s);

    coordinator().promoteOverlayToMainWindow();
    settle();
    ASSERT_EQ(coordinator().mainWindows().size(), 1U);
    QWidget& window = coordinator().mainWindows().front()->window();
    EXPECT_EQ(firstTableColumns(window), fitted) << "in the main window";
    ::test::saveWidgetPicture(window, u"main-window"_s);
}

} // namespace
} // namespace tarnwick::test
