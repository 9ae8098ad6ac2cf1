/*
 * Feeds MarkdownDocumentBuilder sequences of parser events that are broken or out of order, and
 * checks the text that comes out. The helpers wrap each event in a Step, a stored call on a
 * builder, so a case can list its events as data; the test replays them in order, finishes the
 * builder and appends ordinary Markdown to the same document. A second set of cases sends whole
 * Markdown texts through appendMarkdown(), so that there the events come from parsing.
 */
#include "MarkdownTestSupport.h"

#include "markdown/document/AppendMarkdown.h"
#include "markdown/document/MarkdownDocumentBuilder.h"

#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::NoResources;

using Step = std::function<void(MarkdownDocumentBuilder&)>;

// The step keeps the bare pointer, so `detail` must outlive the case; the cases below pass
// constants of this namespace. Without one the builder receives null, which the case with missing
// details relies on.
Step enter(MD_BLOCKTYPE type, const void* detail = nullptr)
{
    return [=](MarkdownDocumentBuilder& builder) { builder.enterBlock(type, detail); };
}

// An end carries its type alone, so a script can send one that matches nothing the builder has
// open.
Step leave(MD_BLOCKTYPE type)
{
    return [=](MarkdownDocumentBuilder& builder) { builder.leaveBlock(type); };
}

Step open(MD_SPANTYPE type, const void* detail = nullptr)
{
    return [=](MarkdownDocumentBuilder& builder) { builder.enterSpan(type, detail); };
}

Step close(MD_SPANTYPE type)
{
    return [=](MarkdownDocumentBuilder& builder) { builder.leaveSpan(type); };
}

// The view is made when the step runs, from a pointer to a literal, which lives as long as the
// program. Its length is counted up to the first null character, so u"\0" arrives as an empty view
// and the builder can go by the type alone.
Step text(const char16_t* text, MD_TEXTTYPE type = MD_TEXT_NORMAL)
{
    return [=](MarkdownDocumentBuilder& builder) { builder.text(type, QStringView(text)); };
}

// The fields are columns, header rows and body rows: this table announces one column and a single
// header row.
const MD_BLOCK_TABLE_DETAIL oneByOneTable {1, 1, 0};
const MD_BLOCK_TABLE_DETAIL twoByTwoTable {2, 0, 2};
// 4'294'967'295 is the largest 32-bit unsigned value. Adding the 2 header rows to the body rows in
// 32 bits would wrap around to 1, and a table of the announced size could not be held in memory.
const MD_BLOCK_TABLE_DETAIL hugeTable {4'294'967'295u, 2, 4'294'967'295u};
// Markdown's headings go from level 1 to 6, so this level and the next lie just below and far
// above the range.
const MD_BLOCK_H_DETAIL headingLevelZero {0};
const MD_BLOCK_H_DETAIL headingLevelNinetyNine {99};

struct ScriptedCase {
    const char* name;
    std::vector<Step> steps;
    QString shownText; // the document's plain text afterwards
};

using test::PrintTo;

// The cases compare plain text, so they show what is kept, dropped or split into blocks, but not
// whether a stretch is bold or a link.
class ScriptedEventsTest : public testing::TestWithParam<ScriptedCase> { };

TEST_P(ScriptedEventsTest, AnySequenceLeavesASoundDocument)
{
    QTextDocument document;
    NoResources resources;
    const MarkdownStyle style = test::documentStyle();
    {
        // The inner braces destroy the builder before the document is read and appended to, so the
        // later rendering starts with a builder of its own state.
        MarkdownDocumentBuilder builder(document, style, resources);
        for (const Step& step : GetParam().steps)
            step(builder);
        // Scripts may stop with blocks and spans still open, so the end of the input is announced
        // here for each of them.
        builder.finish();
    }
    // Word joiners mark blocks of no height; a reader does not see them.
    EXPECT_EQ(document.toPlainText().remove(QChar(0x2060)), GetParam().shownText);
    // What follows renders as if nothing had gone wrong before it.
    appendMarkdown(document, u"after *all*"_s, style, resources);
    // Only the ending is compared, because what stands before it differs from case to case. The
    // asterisks must be gone, which shows that the appended text was parsed and not taken as
    // literal text.
    EXPECT_TRUE(document.toPlainText().endsWith(u"after all"_s)) << document.toPlainText().toStdString();
}

// The edges of a table and the breaks between its cells read as line breaks in plain text. In
// "more cells than columns" the single column takes "a", "b" finds no column and is dropped, and
// "c" gets a second row although one was announced: "\na\nc\n". In "tables inside a cell" the
// first table end belongs to the inner table, whose text is dropped, so "outer" still lands in the
// cell. The billions of announced cells leave just "cell" and a few line breaks.
INSTANTIATE_TEST_SUITE_P(Sequences, ScriptedEventsTest,
    testing::Values(ScriptedCase {"end of a link never opened",
                        {enter(MD_BLOCK_DOC), enter(MD_BLOCK_P), open(MD_SPAN_IMG), close(MD_SPAN_IMG),
                            close(MD_SPAN_A), text(u"x"), leave(MD_BLOCK_P), leave(MD_BLOCK_DOC)},
                        u"x"_s},
        ScriptedCase {"every end without a start",
            {leave(MD_BLOCK_DOC), leave(MD_BLOCK_P), leave(MD_BLOCK_UL), leave(MD_BLOCK_LI), leave(MD_BLOCK_TABLE),
                leave(MD_BLOCK_TD), leave(MD_BLOCK_CODE), leave(MD_BLOCK_QUOTE), leave(MD_BLOCK_H), close(MD_SPAN_EM),
                close(MD_SPAN_IMG), close(MD_SPAN_LATEXMATH), text(u"x")},
            u"x"_s},
        ScriptedCase {"span ends after its block",
            {enter(MD_BLOCK_P), open(MD_SPAN_STRONG), text(u"bold"), leave(MD_BLOCK_P), close(MD_SPAN_STRONG),
                text(u" plain")},
            u"bold\n plain"_s},
        ScriptedCase {"mismatched span kinds",
            {enter(MD_BLOCK_P), open(MD_SPAN_EM), text(u"a"), close(MD_SPAN_STRONG), text(u"b"), close(MD_SPAN_EM),
                close(MD_SPAN_EM), text(u"c")},
            u"abc"_s},
        ScriptedCase {"blocks closing out of order",
            {enter(MD_BLOCK_DOC), enter(MD_BLOCK_UL), enter(MD_BLOCK_LI), enter(MD_BLOCK_QUOTE), enter(MD_BLOCK_P),
                text(u"item"), leave(MD_BLOCK_UL), leave(MD_BLOCK_P), leave(MD_BLOCK_QUOTE), leave(MD_BLOCK_LI),
                enter(MD_BLOCK_P), text(u"next"), leave(MD_BLOCK_DOC)},
            u"\u2022\titem\nnext"_s},
        ScriptedCase {"nothing closed at all",
            {enter(MD_BLOCK_DOC), enter(MD_BLOCK_QUOTE), enter(MD_BLOCK_OL), enter(MD_BLOCK_LI), enter(MD_BLOCK_H),
                open(MD_SPAN_A), open(MD_SPAN_LATEXMATH), text(u"x^2", MD_TEXT_LATEXMATH)},
            u"1.\tx^2"_s},
        ScriptedCase {"cells outside a table",
            {enter(MD_BLOCK_TR), enter(MD_BLOCK_TD), text(u"cell"), leave(MD_BLOCK_TD), leave(MD_BLOCK_TR)}, QString()},
        ScriptedCase {"more cells than columns",
            {enter(MD_BLOCK_TABLE, &oneByOneTable), enter(MD_BLOCK_THEAD), enter(MD_BLOCK_TR), enter(MD_BLOCK_TH),
                text(u"a"), enter(MD_BLOCK_TH), text(u"b"), leave(MD_BLOCK_TH), enter(MD_BLOCK_TR), enter(MD_BLOCK_TD),
                text(u"c"), leave(MD_BLOCK_TABLE)},
            u"\na\nc\n"_s},
        ScriptedCase {"tables inside a cell",
            {enter(MD_BLOCK_TABLE, &oneByOneTable), enter(MD_BLOCK_TR), enter(MD_BLOCK_TD),
                enter(MD_BLOCK_TABLE, &oneByOneTable), enter(MD_BLOCK_TR), enter(MD_BLOCK_TD), text(u"inner"),
                leave(MD_BLOCK_TABLE), text(u"outer"), leave(MD_BLOCK_TABLE)},
            u"\nouter\n"_s},
        ScriptedCase {"text outside the cells of a table",
            {enter(MD_BLOCK_TABLE, &twoByTwoTable), enter(MD_BLOCK_TR), enter(MD_BLOCK_TD), leave(MD_BLOCK_TR),
                text(u"between rows"), enter(MD_BLOCK_P), text(u"a paragraph"), enter(MD_BLOCK_CODE), text(u"code"),
                leave(MD_BLOCK_CODE), enter(MD_BLOCK_HR), enter(MD_BLOCK_TR), enter(MD_BLOCK_TD), text(u"cell"),
                leave(MD_BLOCK_TABLE)},
            u"\n\ncell\n\n"_s},
        ScriptedCase {"tables announced with billions of cells",
            {enter(MD_BLOCK_TABLE, &hugeTable), enter(MD_BLOCK_TR), enter(MD_BLOCK_TD), text(u"cell"),
                leave(MD_BLOCK_TABLE), enter(MD_BLOCK_TABLE, &hugeTable), leave(MD_BLOCK_TABLE)},
            u"\ncell\n\n"_s},
        ScriptedCase {"details missing or out of range",
            {enter(MD_BLOCK_UL), enter(MD_BLOCK_OL), enter(MD_BLOCK_LI), enter(MD_BLOCK_H, &headingLevelZero),
                text(u"h"), leave(MD_BLOCK_H), enter(MD_BLOCK_H, &headingLevelNinetyNine), text(u"i"),
                leave(MD_BLOCK_H), enter(MD_BLOCK_TABLE), enter(MD_BLOCK_TD), enter(MD_BLOCK_CODE), text(u"code"),
                leave(MD_BLOCK_CODE), open(MD_SPAN_A), open(MD_SPAN_IMG), close(MD_SPAN_IMG), close(MD_SPAN_A),
                leave(MD_BLOCK_TABLE), leave(MD_BLOCK_OL), leave(MD_BLOCK_UL)},
            u"1.\th\ni"_s},
        ScriptedCase {"alternative text of a missing image shows once across a broken end",
            {enter(MD_BLOCK_P), open(MD_SPAN_IMG), text(u"alt"), open(MD_SPAN_IMG), close(MD_SPAN_A),
                close(MD_SPAN_IMG), text(u"still alt"), close(MD_SPAN_IMG), text(u"shown")},
            u"altstill altshown"_s},
        ScriptedCase {"text of every kind outside any block",
            {text(u"a"), text(u"&amp;", MD_TEXT_ENTITY), text(u"\0", MD_TEXT_NULLCHAR), text(u"\n", MD_TEXT_BR),
                text(u"\n", MD_TEXT_SOFTBR), text(u"t", MD_TEXT_LATEXMATH), text(u"c", MD_TEXT_CODE)},
            u"a&\uFFFD\n tc"_s}),
    test::CaseName());

// Here the input is Markdown and not a list of events, so the parser decides which events the
// builder gets.
struct CrashInput {
    const char* name;
    QString markdown;
    QString shownText;
};

class CrashInputTest : public testing::TestWithParam<CrashInput> { };

// md4c 0.4.8 reports the end of a link it never opened for these.
TEST_P(CrashInputTest, RendersTheRestOfTheAnswer)
{
    QTextDocument document;
    NoResources resources;
    appendMarkdown(document, GetParam().markdown, test::documentStyle(), resources);
    // Word joiners are not removed here as they are for the scripted cases, so one left in the
    // document would fail the comparison.
    EXPECT_EQ(document.toPlainText(), GetParam().shownText);
}

// The unloaded images show their alternative text, "build" and "a", each after a bracket that
// stayed literal. The words behind them matter as much: "ok" and "gone" have lost their markers,
// and "next" is still an item of the list, so formatting and structure go on after the stray end.
INSTANTIATE_TEST_SUITE_P(Inputs, CrashInputTest,
    testing::Values(CrashInput {"image address with a bracket", u"![]([)]()"_s, QString()},
        CrashInput {"quoted README badge",
            u"[![build](https://img.shields.io/badge/a[1)](https://ci.example.test) status *ok*"_s,
            u"[build status ok"_s},
        CrashInput {"badge and strikethrough in a list", u"- [![a](x[~~y)](z) ~~gone~~ kept\n- next"_s,
            u"\u2022\t[a gone kept\n\u2022\tnext"_s}),
    test::CaseName());

} // namespace
} // namespace tarnwick
