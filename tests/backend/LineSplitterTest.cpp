/*
 * Checks how LineSplitter cuts a byte stream into lines at LF, CR or CRLF, wherever the chunks
 * happen to end. The table and the UTF-8 tests go through split(), while the limit test drives
 * splitters itself to see which call throws.
 */
#include "backend/LineSplitter.h"
#include "support/CaseName.h"

#include <QList>

#include <gtest/gtest.h>

#include <ostream>

namespace tarnwick {
namespace {

using test::PrintTo;

// Feeds the chunks in turn and collects every line, the unterminated rest last.
QList<QByteArray> split(const QList<QByteArray>& chunks)
{
    LineSplitter splitter;
    QList<QByteArray> lines;
    for (const QByteArray& chunk : chunks) {
        splitter.append(chunk);
        // Draining before the next append matters for CRLF: after "a\r" the line "a" is already
        // out when "\nb\r" arrives, and that late "\n" must not add an empty line.
        while (auto line = splitter.nextLine())
            lines.append(*line);
    }
    if (auto rest = splitter.finish())
        lines.append(*rest);
    return lines;
}

struct SplitCase {
    const char* name;
    QList<QByteArray> chunks;
    QList<QByteArray> lines;
};

class LineSplitterTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(LineSplitterTest, SplitsAtEveryTerminator)
{
    EXPECT_EQ(split(GetParam().chunks), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Terminators, LineSplitterTest,
    ::testing::Values(SplitCase {"lineFeed", {"a\nb\n"}, {"a", "b"}},
        SplitCase {"carriageReturn", {"a\rb\r"}, {"a", "b"}}, SplitCase {"both", {"a\r\nb\r\n"}, {"a", "b"}},
        SplitCase {"bothInTwoChunks", {"a\r", "\nb\r", "\n"}, {"a", "b"}},
        SplitCase {"carriageReturnThenText", {"a\r", "b\n"}, {"a", "b"}},
        SplitCase {"emptyLinesStay", {"a\n\nb\r\rc\r\n\r\n"}, {"a", "", "b", "", "c", ""}},
        SplitCase {"lineAcrossChunks", {"da", "ta: ", "x\nnext"}, {"data: x", "next"}},
        SplitCase {"unterminatedRest", {"a\nlast"}, {"a", "last"}}, SplitCase {"nothing", {}, {}},
        SplitCase {"onlyTerminators", {"\r\n"}, {""}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(LineSplitter, ReplacesInvalidUTF8)
{
    // 0xFF and 0xFE never occur in UTF-8, so each decodes to one U+FFFD.
    const QList<QByteArray> lines = split({QByteArray("ok \xff\xfe!\n"), QByteArray("caf\xc3\xa9\n")});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(QString::fromUtf8(lines[0]), QStringLiteral("ok \uFFFD\uFFFD!"));
    EXPECT_EQ(QString::fromUtf8(lines[1]), QStringLiteral("caf\u00e9"));
}

TEST(LineSplitter, KeepsAMultibyteCharacterSplitAcrossChunks)
{
    // The chunks part the two bytes of "é"; decoding them chunk by chunk would lose the character.
    EXPECT_EQ(split({QByteArray("caf\xc3"), QByteArray("\xa9\n")}), QList<QByteArray> {"caf\xc3\xa9"});
}

TEST(LineSplitter, GivesUpOnALineLongerThanTheLimit)
{
    constexpr qsizetype limit = LineSplitter::maxLineBytes;
    LineSplitter atTheLimit;
    // The terminator does not count towards the limit: limit bytes plus "\r\n" still pass.
    atTheLimit.append(QByteArray(limit, 'x') + "\r\nnext\n");
    EXPECT_EQ(atTheLimit.nextLine(), QByteArray(limit, 'x'));
    EXPECT_EQ(atTheLimit.nextLine(), QByteArray("next"));

    LineSplitter unterminated;
    unterminated.append(QByteArray(limit, 'x'));
    EXPECT_EQ(unterminated.nextLine(), std::nullopt);
    unterminated.append("y");
    EXPECT_THROW(unterminated.nextLine(), LineTooLongError) << "as soon as it is over, before any terminator";

    LineSplitter terminated;
    // The short line in front is handed out before the long one throws.
    terminated.append("short\n" + QByteArray(limit + 1, 'x') + "\n");
    EXPECT_EQ(terminated.nextLine(), QByteArray("short"));
    EXPECT_THROW(terminated.nextLine(), LineTooLongError);

    LineSplitter lastLine;
    // finish() has to check the length too, as nextLine() was not called here.
    lastLine.append(QByteArray(limit + 1, 'x'));
    EXPECT_THROW(lastLine.finish(), LineTooLongError);
}

} // namespace
} // namespace tarnwick
