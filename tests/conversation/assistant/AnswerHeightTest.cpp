/*
 * Checks that the height of a rendered answer depends on its text, not on how the text arrived.
 * The table test renders the same Markdown in three views of equal width and font size: with new
 * services, with the services the first view has already used, and in growing pieces. The first
 * view's settled height is the measure for the other two, so it has to come first. A separate test
 * measures the gap between two neighbouring code boxes in the laid-out document.
 */
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/StreamingAnswer.h"

#include "conversation/assistant/AssistantCodeBlockStyle.h"
#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct HeightCase {
    const char* name;
    QString markdown;
};
using test::PrintTo;

// The rows set code blocks against each other and against paragraphs, lists, tables and quotes.
// One has comments and strings that run over line ends, where highlighting must carry on from one
// line to the next.
const HeightCase heightCases[] = {
    {"adjacent code blocks", u"```python\na = 1\n```\n```js\nlet b = 2;\n```\n```c\nint c = 3;\n```\n"_s},
    {"code blocks apart", u"```python\na = 1\n```\n\n```js\nlet b = 2;\n```\n\n```c\nint c = 3;\n```\n"_s},
    {"code between paragraphs", u"Intro\n\n```rust\nfn main() {}\n```\n```go\nfunc f() {}\n```\n\nThe end.\n"_s},
    {"code in a list", u"- item\n\n  ```js\n  let a;\n  ```\n\n  ```js\n  let b;\n  ```\n- next\n"_s},
    {"code beside a table and a quote",
        u"| a | b |\n|---|---|\n| 1 | 2 |\n\n```ts\nlet x: number;\n```\n\n> quote\n\n```sh\necho hi\n```\n"_s},
    {"comments across lines",
        u"```c\n/* one\n   two */\nint a;\n```\n```python\ndef f():\n    \"\"\"Doc\n    string.\"\"\"\n\n    return "
        u"1\n```\n"
        u"```\nplain\n```\n```html\n<!-- a\nb -->\n<p>x</p>\n```\n"_s},
    {"long answer", test::streamingAnswer(6000)},
};

class AnswerHeightTest : public test::SharedServicesTest<HeightCase> {
protected:
    static int settledHeight(AssistantMarkdownContentView& view)
    {
        // Both conditions are asked in one pass of the loop, so the height is read only when no
        // resource is due and no rendering is left to do.
        test::spinUntil([&] { return !view.awaitsResources() && !view.rendersMore(); }, test::mathLiveness);
        return view.height();
    }
};

TEST_P(AnswerHeightTest, SameHeightHoweverTheAnswerArrived)
{
    const QString& answer = GetParam().markdown;
    // Cold caches: each test of the table has services of its own.
    const MarkdownServices cold = test::markdownTestServices();
    AssistantMarkdownContentView fresh(cold);
    fresh.resize(420, 10);
    fresh.update(answer, 13);
    const bool hasMath = answer.contains(u'$');
    // Must be read before settledHeight runs the event loop, or late resources could already have
    // arrived.
    const int beforeResources = fresh.height();
    const int settled = settledHeight(fresh);
    if (!hasMath) {
        EXPECT_EQ(beforeResources, settled) << "highlighting changed the height";
    }

    // Shares the services of the first view, whose settling has filled their caches.
    AssistantMarkdownContentView warm(cold);
    warm.resize(420, 10);
    warm.update(answer, 13);
    EXPECT_EQ(settledHeight(warm), settled) << "warm caches";

    AssistantMarkdownContentView streamed(cold);
    streamed.resize(420, 10);
    // Cuts every 11 characters, so fences and words are split midway. The loop stops short of the
    // full text: 30 characters give prefixes of 11 and 22, and the update after the loop brings
    // all 30.
    for (qsizetype length = 11; length < answer.size(); length += 11) {
        streamed.update(answer.left(length), 13);
        QCoreApplication::processEvents();
    }
    streamed.update(answer, 13);
    EXPECT_EQ(settledHeight(streamed), settled) << "streamed";
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerHeightTest, testing::ValuesIn(heightCases), test::CaseName {});

// Between two code boxes: the spacing below the first and above the second, nothing more.
TEST_F(AnswerHeightTest, AdjacentCodeBoxesAreTheirSpacingApart)
{
    for (const char* separator : {"", "\n", "\n\n"}) {
        const QString answer = u"```python\na = 1\n```\n%1```js\nlet b = 2;\n```\n"_s.arg(QString::fromUtf8(separator));
        AssistantMarkdownContentView view(*services);
        view.resize(420, 10);
        view.update(answer, 13);
        settledHeight(view);
        // Fatal on failure, because box(0) and box(1) index this list.
        ASSERT_EQ(view.codeBlocks().size(), 2u);
        const QAbstractTextDocumentLayout* layout = view.document()->documentLayout();
        const auto box = [&](std::size_t i) {
            const RenderedCodeBlock& block = view.codeBlocks()[i];
            return AssistantCodeBlockStyle::boxRect(layout->frameBoundingRect(block.frame), block.leftIndent);
        };
        // 26 in all for each separator: blank lines between the fences must add no height.
        EXPECT_DOUBLE_EQ(box(1).top() - box(0).bottom(), 18 + 8)
            << "separated by " << testing::PrintToString(separator);
    }
}

} // namespace
} // namespace tarnwick
