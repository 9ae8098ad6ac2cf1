/*
 * Exercises the answer view while text arrives and after it is complete. One test grows an answer
 * in steps and inspects the document after every update; the other selects text, renders again and
 * waits for the formula image. The fixture pins the widget look before each test builds its view.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "StreamingAnswer.h"
#include "support/RunTask.h"

#include "conversation/markdown/AssistantMarkdownContentView.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

class StreamingTest : public testing::Test {
protected:
    void SetUp() override { test::pinWidgetLook(); }
};

TEST_F(StreamingTest, OpenFenceNeverShowsItsMarkers)
{
    const QString answer = test::streamingAnswer(20'000);
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(600, 1);
    // Going one step beyond the size makes the last prefix the complete answer, which the final
    // rawText() check relies on.
    for (qsizetype length = 200; length < answer.size() + 200; length += 200) {
        const QString shown = answer.left(length);
        view.update(shown, 13);
        // Markers may show only while the opening line itself is still arriving.
        const qsizetype lastLineStart = shown.lastIndexOf(u'\n') + 1;
        // With no newline yet, lastIndexOf() gives -1 and the line starts at 0. A last line
        // beginning with a backtick may be an unfinished fence, so that step is not checked.
        const bool openingLineArriving = shown.sliced(lastLineStart).startsWith(u'`');
        if (!openingLineArriving) {
            ASSERT_FALSE(view.document()->toPlainText().contains(u"```"_s)) << "after " << length << " characters";
        }
    }
    EXPECT_EQ(view.rawText(), answer);
}

TEST_F(StreamingTest, SelectionSurvivesLaterRendersOfAFinishedAnswer)
{
    const QString answer = u"Some text with math $x^2$ and a block:\n\n```python\nprint(1)\n```\n"_s;
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(500, 1);
    view.update(answer, 13);
    QTextCursor selection(view.document());
    // "Some " takes positions 0 to 4, so 5 to 14 covers the nine characters of "text with". The
    // formula comes later in the text, so replacing it does not shift these positions.
    selection.setPosition(5);
    selection.setPosition(14, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    const QString selected = view.textCursor().selectedText();
    ASSERT_EQ(selected, u"text with"_s);
    // The surface renders again: same text, same size, then the formula and highlighting arrive.
    for (int i = 0; i < 3; ++i)
        view.update(answer, 13);
    // The formula counts as arrived once the document holds one image that carries math source.
    test::spinUntil([&] { return test::imageFormats(*view.document(), true).size() == 1; }, test::mathLiveness);
    EXPECT_EQ(view.textCursor().selectedText(), selected);
}

} // namespace
} // namespace tarnwick
