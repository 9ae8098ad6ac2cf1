/*
 * Renders short Markdown lists straight into a QTextDocument, with no widget involved, and
 * compares the text of the resulting blocks. A task's box takes the place of a bullet but follows
 * the number of a numbered item, and brackets later in a line stay plain text.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/rendering/MarkdownRenderer.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::NoResources;

struct TaskCase {
    const char* name;
    const char* markdown;
    QStringList blocks; // the text of every block shown
};
using test::PrintTo;

// A tab parts the marker from the text. In "1. [x] first" the number keeps the marker's place and
// the box moves behind the tab, giving "1.", tab, box, "first".
const TaskCase taskCases[] = {
    {"one space", "- [ ] open\n- [x] done", {u"\u2610\topen"_s, u"\u2611\tdone"_s}},
    {"two spaces after the dash", "-  [ ] open\n-  [X] done", {u"\u2610\topen"_s, u"\u2611\tdone"_s}},
    {"in a block quote", "> - [ ] open\n> - [x] done", {u"\u2610\topen"_s, u"\u2611\tdone"_s}},
    {"nested in a quote", "> - [x] parent\n>   - [ ] child", {u"\u2611\tparent"_s, u"\u2610\tchild"_s}},
    {"nested", "- [ ] parent\n  * [x] child", {u"\u2610\tparent"_s, u"\u2611\tchild"_s}},
    {"numbered", "1. [x] first\n2.  [ ] second", {u"1.\t\u2611 first"_s, u"2.\t\u2610 second"_s}},
    {"mixed with plain items", "- plain\n- [ ] task", {u"\u2022\tplain"_s, u"\u2610\ttask"_s}},
    {"box later in the line", "- see [ ] later", {u"\u2022\tsee [ ] later"_s}},
    {"empty task", "- [ ]", {u"\u2610\t"_s}},
};

using TaskListTest = testing::TestWithParam<TaskCase>;

TEST_P(TaskListTest, BoxStandsInPlaceOfTheBullet)
{
    // The renderer is built on the document and the resources, so both are declared before it and
    // outlive it.
    QTextDocument document;
    NoResources resources;
    MarkdownRenderer renderer(document, resources);
    renderer.show(QString::fromUtf8(GetParam().markdown), test::documentStyle());
    // Compares the complete list, so a stray or missing block fails as well as a wrong marker.
    EXPECT_EQ(test::blockTexts(document), GetParam().blocks);
}

INSTANTIATE_TEST_SUITE_P(Tasks, TaskListTest, testing::ValuesIn(taskCases), test::CaseName {});

} // namespace
} // namespace tarnwick
