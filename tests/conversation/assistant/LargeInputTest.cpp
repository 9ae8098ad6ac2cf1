#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/LargeInputs.h"
#include "support/RunTask.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

// Only catches a hang: the inputs below took seconds to minutes before.
constexpr std::chrono::seconds liveness {10};
// A table of thousands of rows takes seconds under the sanitizers while the whole suite runs in
// parallel; this limit too only catches a hang.
constexpr std::chrono::seconds hugeTableLiveness {90};

struct LargeInput {
    const char* name;
    QString markdown;
    int tableRows; // rows shown, -1 for no table
    std::chrono::seconds limit = liveness;
};

using test::PrintTo;

class LargeInputTest : public testing::TestWithParam<LargeInput> { };

TEST_P(LargeInputTest, RendersWithinBoundsAndCompletely)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(600, 1);
    view.update(GetParam().markdown, 13);
    view.setAnswerComplete(true);
    test::spinUntil([&] { return !view.rendersMore(); }, GetParam().limit);
    const int rows = test::tableRowCount(*view.document());
    if (GetParam().tableRows < 0) {
        EXPECT_EQ(rows, 0);
    } else {
        EXPECT_EQ(rows, GetParam().tableRows);
    }
    EXPECT_GT(view.lastMeasured().height, 100);
}

INSTANTIATE_TEST_SUITE_P(Inputs, LargeInputTest,
    testing::Values(LargeInput {"crafted table of 2 KB", test::craftedTable(256, 256), 257},
        LargeInput {"crafted table of 4 KB", test::craftedTable(512, 512), 513},
        LargeInput {"crafted table of 8 KB", test::craftedTable(1000, 1000), 1001},
        // Where md4c's table cannot be cut into pieces, reading it stops and the text shows as it is.
        LargeInput {
            "crafted table of 8 KB in a list item", u"- item\n\n"_s + test::craftedTable(1000, 1000, u"  "_s), -1},
        LargeInput {"crafted table of 8 KB after a rule", u"***\n"_s + test::craftedTable(1000, 1000), -1},
        LargeInput {"table of 5,000 rows", test::tableOfRows(5000), 5001, hugeTableLiveness}),
    test::CaseName());

TEST(LargeTableTest, LaysOutInSeveralTurns)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(600, 1);
    view.update(test::tableOfRows(5000), 13);
    view.setAnswerComplete(true);
    EXPECT_TRUE(view.rendersMore()) << "the whole table was laid out in one turn";
    const int firstTurn = test::tableRowCount(*view.document());
    EXPECT_GT(firstTurn, 0);
    EXPECT_LT(firstTurn, 5001);
    test::spinUntil([&] { return !view.rendersMore(); }, hugeTableLiveness);
    EXPECT_EQ(test::tableRowCount(*view.document()), 5001);
}

TEST(LargeTableTest, WideTableShowsTwelveColumnsAndAMarker)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(600, 1);
    QString header;
    QString delimiter;
    QString row;
    for (int column = 1; column <= 20; ++column) {
        header += u"| h%1 "_s.arg(column);
        delimiter += u"|---"_s;
        row += u"| c%1 "_s.arg(column);
    }
    view.update(header + u"|\n"_s + delimiter + u"|\n"_s + row + u"|\n| short |"_s, 13);
    view.setAnswerComplete(true);
    const QTextDocument& document = *view.document();
    QTextTable* table = test::firstTable(document);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 13);
    EXPECT_EQ(test::tableCell(document, 0, 11).firstCursorPosition().block().text(), u"h12"_s);
    EXPECT_EQ(test::tableCell(document, 0, 12).firstCursorPosition().block().text(), u"\u2026"_s);
    EXPECT_EQ(test::tableCell(document, 1, 11).firstCursorPosition().block().text(), u"c12"_s);
    // A short row ends in one empty cell spanning the rest.
    EXPECT_EQ(test::tableCell(document, 2, 1).columnSpan(), 12);
}

} // namespace
} // namespace tarnwick
