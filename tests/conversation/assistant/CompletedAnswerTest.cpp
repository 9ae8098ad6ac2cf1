/*
 * Checks that a block left open at the end of an answer shows its source while the answer may
 * still grow, and is typeset or highlighted once the answer is complete. One table of endings
 * drives two tests that differ in whether the view is told of completion after or before it gets
 * the text. A further test saves pictures of two of the endings. They all judge the view with the
 * same helper, which looks for a formula image or for coloured code.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

enum class Block { formula, code };

struct EndingCase {
    const char* name;
    const char* markdown; // ends inside the block
    Block block;
};
using test::PrintTo;

// No row closes its last block. The second has nothing after its opening dollars, and one formula
// image is still expected for it.
const EndingCase endingCases[] = {
    {"inside display math", "The sum:\n\n$$\n\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}", Block::formula},
    {"right after opening display math", "A formula follows:\n\n$$", Block::formula},
    {"inside display math in a list", "- first\n- second:\n\n  $$\n  a^2 + b^2 = c^2", Block::formula},
    {"inside a fence", "Run this:\n\n```python\ndef greet(name):\n    return f\"Hello, {name}\"", Block::code},
    {"inside a tilde fence", "Then:\n\n~~~js\nconst answer = 42;\nconsole.log(answer);", Block::code},
};

class CompletedAnswerTest : public test::SharedServicesTest<EndingCase> {
protected:
    // Takes the last code block and reports whether any text from its first line on has a colour
    // other than the palette's text colour. The walk runs to the end of the document, not of the
    // frame, so coloured text after the box would count as well; the rows avoid that by ending in
    // the code.
    static bool highlighted(const AssistantMarkdownContentView& view)
    {
        if (view.codeBlocks().empty())
            return false;
        for (QTextBlock block = view.codeBlocks().back().frame->firstCursorPosition().block(); block.isValid();
             block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                if (fragment.fragment().charFormat().foreground().color() != view.palette().color(QPalette::Text))
                    return true;
            }
        }
        return false;
    }

    // Exactly one image is asked for, since each formula row holds a single formula.
    static bool finished(const AssistantMarkdownContentView& view, Block block)
    {
        return block == Block::formula ? test::imageFormats(*view.document(), true).size() == 1 : highlighted(view);
    }
};

TEST_P(CompletedAnswerTest, LastBlockIsTypesetOrHighlightedOnlyOnceTheAnswerIsComplete)
{
    const EndingCase& row = GetParam();
    AssistantMarkdownContentView view(*services);
    view.resize(420, 10);
    const QString answer = QString::fromUtf8(row.markdown);
    view.update(answer, 13);
    // A stream may stall for a long while: the block shows its source however long that lasts.
    QTest::qWait(1500);
    EXPECT_FALSE(finished(view, row.block));
    // Nothing may be on its way either, else the source would only be a stage before the formula.
    EXPECT_FALSE(view.awaitsResources());

    view.setAnswerComplete(true);
    test::spinUntil([&] { return finished(view, row.block); }, test::mathLiveness);
    // The wait has a time limit and its outcome is not used here, so the state is asked for again.
    ASSERT_TRUE(finished(view, row.block));
    if (row.block == Block::formula) {
        // Of the formula rows only the first has a backslash in its source, so this says something
        // for that row alone.
        EXPECT_FALSE(view.document()->toPlainText().contains(u'\\')) << "the formula still shows its source";
    }
    // The same text again, as the surface sends it on any change, keeps it so.
    view.update(answer, 14);
    // Going to 14 and back makes both updates a change of size; the same text at the same size
    // would give the view nothing to do.
    view.update(answer, 13);
    test::spinUntil([&] { return finished(view, row.block); }, test::mathLiveness);
    EXPECT_TRUE(finished(view, row.block));
}

TEST_P(CompletedAnswerTest, AnAnswerLoadedCompleteIsTypesetOrHighlightedAtOnce)
{
    const EndingCase& row = GetParam();
    AssistantMarkdownContentView view(*services);
    view.resize(420, 10);
    // Set before any text arrives, so the first rendering already knows that the open block will
    // not grow.
    view.setAnswerComplete(true);
    view.update(QString::fromUtf8(row.markdown), 13);
    // Never laid in as source: the formula or highlighting is on its way from the first rendering.
    EXPECT_TRUE(view.awaitsResources() || finished(view, row.block));
    test::spinUntil([&] { return finished(view, row.block); }, test::mathLiveness);
    EXPECT_TRUE(finished(view, row.block));
}

INSTANTIATE_TEST_SUITE_P(Endings, CompletedAnswerTest, testing::ValuesIn(endingCases), test::CaseName {});

// Answers that ended inside display math and inside a fence, as a person reads them once complete.
TEST_F(CompletedAnswerTest, CompletedAnswersPictures)
{
    // Picked by position: 0 is the display math row and 3 the fence row. A row added before them
    // shifts these numbers.
    for (const EndingCase& row : {endingCases[0], endingCases[3]}) {
        for (const ::test::Theme theme : {::test::Theme::light, ::test::Theme::dark}) {
            ::test::applyTheme(theme);
            for (const int width : {420, 720}) {
                AssistantMarkdownContentView view(*services);
                view.resize(width, 10);
                view.setAnswerComplete(true);
                view.update(QString::fromUtf8(row.markdown), 13);
                test::spinUntil([&] { return finished(view, row.block); }, test::mathLiveness);
                ::test::saveWidgetPicture(view,
                    u"%1-%2-%3"_s
                        .arg(row.block == Block::formula ? u"math"_s : u"fence"_s,
                            theme == ::test::Theme::light ? u"light"_s : u"dark"_s)
                        .arg(width));
            }
        }
    }
    ::test::applyTheme(::test::Theme::light);
}

} // namespace
} // namespace tarnwick
