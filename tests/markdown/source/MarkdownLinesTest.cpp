#include "MarkdownTestSupport.h"

#include "markdown/source/MarkdownLines.h"
#include "markdown/source/ParseMarkdown.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using Fence = MarkdownLines::Fence;
using test::PrintTo;

// The blocks md4c puts around the text "zz" (outermost first; a fenced code block as "code" and
// its fence character), or nothing when md4c shows no such text.
struct AroundMarker {
    QStringList stack;
    std::optional<QStringList> found;

    void enterBlock(MD_BLOCKTYPE type, const void* detail)
    {
        QString name = type == MD_BLOCK_UL || type == MD_BLOCK_OL ? u"list"_s
            : type == MD_BLOCK_LI                                 ? u"item"_s
            : type == MD_BLOCK_P                                  ? u"paragraph"_s
                                                                  : u"other"_s;
        if (type == MD_BLOCK_CODE) {
            const char fence = static_cast<const MD_BLOCK_CODE_DETAIL*>(detail)->fence_char;
            name = fence == 0 ? u"indented code"_s : u"code "_s + QChar::fromLatin1(fence);
        }
        stack.append(name);
    }
    void leaveBlock(MD_BLOCKTYPE) { stack.removeLast(); }
    void enterSpan(MD_SPANTYPE, const void*) { }
    void leaveSpan(MD_SPANTYPE) { }
    void text(MD_TEXTTYPE, const MD_CHAR* text, MD_SIZE size)
    {
        if (!found && QByteArray(text, static_cast<qsizetype>(size)) == "zz")
            found = stack;
    }
    bool stopped() const { return false; }
};

QStringList blocksAroundMarker(const QString& markdown)
{
    AroundMarker reading;
    parseMarkdown(markdown.toUtf8(), reading);
    return reading.found.value_or(QStringList {u"nowhere"_s});
}

// The fence that md4c opens with `line` after `before` and at the top level: its character, and
// the shortest run of it that closes it.
std::optional<Fence> md4cFence(const QString& before, const QString& line)
{
    const QStringList around = blocksAroundMarker(before + line + u"\nzz"_s);
    if (around.size() != 2 || !around[1].startsWith(u"code "_s))
        return std::nullopt;
    const QChar character = around[1].back();
    for (qsizetype length = 1; length <= 12; ++length) {
        if (blocksAroundMarker(before + line + u'\n' + QString(length, character) + u"\nzz"_s).endsWith(u"paragraph"_s))
            return Fence {character, length};
    }
    return std::nullopt;
}

struct FenceCase {
    const char* name;
    QString line;
    std::optional<Fence> fence;
};

class FenceOpeningTest : public testing::TestWithParam<FenceCase> { };

TEST_P(FenceOpeningTest, OpensTheFenceMd4cOpens)
{
    EXPECT_EQ(MarkdownLines::fenceOpening(GetParam().line), GetParam().fence);
    EXPECT_EQ(md4cFence({}, GetParam().line), GetParam().fence);
}

INSTANTIATE_TEST_SUITE_P(Lines, FenceOpeningTest,
    testing::Values(FenceCase {"backticks with a language", u"```py"_s, Fence {u'`', 3}},
        FenceCase {"four tildes", u"~~~~"_s, Fence {u'~', 4}}, FenceCase {"two backticks", u"``"_s, std::nullopt},
        FenceCase {"a backtick in a backtick fence's info", u"``` a`b"_s, std::nullopt},
        FenceCase {"a backtick in a tilde fence's info", u"~~~ a`b"_s, Fence {u'~', 3}},
        FenceCase {"three spaces in", u"   ```"_s, Fence {u'`', 3}},
        FenceCase {"four spaces in", u"    ```"_s, std::nullopt}, FenceCase {"a tab in", u"\t```"_s, std::nullopt},
        // One grapheme cluster of a backtick and a combining mark: md4c sees three backticks.
        FenceCase {"a combining mark after the run", u"```\u0301"_s, Fence {u'`', 3}},
        FenceCase {"mixed characters", u"`~~"_s, std::nullopt}),
    test::CaseName());

struct ClosingCase {
    const char* name;
    Fence fence;
    QString line;
    bool closes;
};

class FenceClosingTest : public testing::TestWithParam<ClosingCase> { };

// A top-level fence closes at a line at most three columns in.
TEST_P(FenceClosingTest, ClosesWhereMd4cCloses)
{
    const ClosingCase& c = GetParam();
    EXPECT_EQ(MarkdownLines::indentation(c.line).columns <= 3 && MarkdownLines::closesFence(c.line, c.fence), c.closes);
    const QString opening(c.fence.length, c.fence.character);
    EXPECT_EQ(blocksAroundMarker(opening + u'\n' + c.line + u"\nzz"_s).endsWith(u"paragraph"_s), c.closes);
}

INSTANTIATE_TEST_SUITE_P(Lines, FenceClosingTest,
    testing::Values(ClosingCase {"same run", {u'`', 3}, u"```"_s, true},
        ClosingCase {"longer run", {u'`', 3}, u"`````"_s, true},
        ClosingCase {"shorter run", {u'`', 4}, u"```"_s, false},
        ClosingCase {"other character", {u'`', 3}, u"~~~"_s, false},
        ClosingCase {"spaces after", {u'~', 3}, u"~~~  "_s, true},
        ClosingCase {"a tab after", {u'~', 3}, u"~~~\t"_s, false},
        ClosingCase {"text after", {u'`', 3}, u"``` x"_s, false},
        ClosingCase {"three spaces in", {u'`', 3}, u"   ```"_s, true},
        ClosingCase {"four spaces in", {u'`', 3}, u"    ```"_s, false}),
    test::CaseName());

class EndedFenceTest : public testing::TestWithParam<FenceCase> { };

// The line after fenced code in a list item that ends the item.
TEST_P(EndedFenceTest, OpensWhatMd4cOpens)
{
    EXPECT_EQ(MarkdownLines::fenceAfterEndedFence(GetParam().line, {u'`', 3}), GetParam().fence);
    EXPECT_EQ(md4cFence(u"1. ```\n"_s, GetParam().line), GetParam().fence);
}

INSTANTIATE_TEST_SUITE_P(Lines, EndedFenceTest,
    testing::Values(FenceCase {"a backtick and three tildes", u"`~~~"_s, Fence {u'`', 3}},
        FenceCase {"two backticks and four tildes", u"``~~~~"_s, Fence {u'`', 4}},
        FenceCase {"indented two spaces", u"  `~~~"_s, Fence {u'`', 3}},
        FenceCase {"tildes alone", u"~~~"_s, Fence {u'~', 3}}, FenceCase {"a backtick and text", u"`x"_s, std::nullopt},
        FenceCase {"a space before the tildes", u"` ~~~"_s, std::nullopt},
        FenceCase {"a run that could close", u"````"_s, std::nullopt},
        FenceCase {"a run and text", u"```x"_s, std::nullopt}),
    test::CaseName());

struct ListCase {
    const char* name;
    QString line;
    qsizetype markerLength;
    std::optional<qsizetype> contentColumn;
};

class ListMarkerTest : public testing::TestWithParam<ListCase> { };

// Each line is read with its item's text "zz" after it.
TEST_P(ListMarkerTest, ReadsTheItemMd4cReads)
{
    const ListCase& c = GetParam();
    const QString line = c.line + u"zz"_s;
    EXPECT_EQ(MarkdownLines::listMarkerLength(MarkdownLines::withoutIndentation(line)), c.markerLength);
    EXPECT_EQ(MarkdownLines::listItemContentColumn(line), c.contentColumn);
    EXPECT_EQ(blocksAroundMarker(line).value(1) == u"list"_s, c.markerLength > 0);
    if (!c.contentColumn)
        return;
    // A line after a blank one stays in the item when it is indented to the item's text.
    const auto inItem = [&c](qsizetype columns) {
        return blocksAroundMarker(c.line + u"a\n\n"_s + QString(columns, u' ') + u"zz"_s).contains(u"item"_s);
    };
    EXPECT_TRUE(inItem(*c.contentColumn));
    EXPECT_FALSE(inItem(*c.contentColumn - 1));
}

INSTANTIATE_TEST_SUITE_P(Lines, ListMarkerTest,
    testing::Values(ListCase {"dash", u"- "_s, 1, 2}, ListCase {"plus and a tab", u"+\t"_s, 1, 4},
        ListCase {"number and dot", u"12. "_s, 3, 4}, ListCase {"number and parenthesis", u"3)  "_s, 2, 4},
        ListCase {"nine digits", u"123456789. "_s, 10, 11}, ListCase {"ten digits", u"1234567890. "_s, 0, std::nullopt},
        ListCase {"indented", u"  * "_s, 1, 4}, ListCase {"no space after", u"-"_s, 0, std::nullopt},
        // Five spaces or more after the marker: the text starts one column after it.
        ListCase {"five spaces after", u"-     "_s, 1, 2},
        ListCase {"Arabic-Indic number", u"\u0663. "_s, 0, std::nullopt},
        ListCase {"combining mark after the number", u"1\u0301. "_s, 0, std::nullopt}),
    test::CaseName());

// The task-box rewrite reads markers more widely than md4c, as it always has.
TEST(ListMarkerTest, UnicodeMarkersTakeOneWhiteSpaceCharacter)
{
    using Characters = MarkdownLines::MarkerCharacters;
    EXPECT_EQ(MarkdownLines::listMarkerLength(u"\u0663. [x]"_s, Characters::unicode), 3);
    EXPECT_EQ(MarkdownLines::listMarkerLength(u"1234567890)\u00A0[x]"_s, Characters::unicode), 12);
    EXPECT_EQ(MarkdownLines::listMarkerLength(u"-\u3000[ ]"_s, Characters::unicode), 2);
    EXPECT_EQ(MarkdownLines::listMarkerLength(u"-"_s, Characters::unicode), 0);
    EXPECT_EQ(MarkdownLines::listMarkerLength(u"x. [ ]"_s, Characters::unicode), 0);
}

} // namespace
} // namespace tarnwick
