/*
 * Runs ComposerHeights::forContent over a table of content heights, with and without a chip and
 * with or without a limit on the chrome height. One parameterised test compares the whole result
 * for each row, so input height, chrome height and scroll bar flag must agree together.
 */
#include "conversation/composer/ComposerHeights.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace tarnwick {

// Sits in the namespace of ComposerHeights, outside the unnamed one, so that gtest finds it by
// argument-dependent lookup.
void PrintTo(const ComposerHeights& heights, std::ostream* out)
{
    *out << "{input " << heights.input << ", chrome " << heights.chrome << ", scroll bar "
         << (heights.showsScrollBar ? "shown" : "hidden") << "}";
}

namespace {

using test::PrintTo;

struct HeightCase {
    const char* name;
    int content;
    bool chip;
    ComposerHeights expected;
    // Rows that leave this out run without an effective limit.
    int maximumChrome = std::numeric_limits<int>::max();
};

class ComposerHeightTable : public testing::TestWithParam<HeightCase> { };

TEST_P(ComposerHeightTable, ClampsTheTextAndAddsTheChrome)
{
    EXPECT_EQ(ComposerHeights::forContent(GetParam().content, GetParam().chip, GetParam().maximumChrome),
        GetParam().expected);
}

// The expected input is the content held between 28 and 180, and the chrome adds 20, or 54 with a
// chip. A limit lowers the maximum: 174 - 54 leaves 120. With a limit of 10 the input still keeps
// 28, so the chrome of 82 exceeds the limit.
INSTANTIATE_TEST_SUITE_P(Composer, ComposerHeightTable,
    testing::Values(HeightCase {"OneLine", 20, false, {28, 48, false}},
        HeightCase {"OneLineWithChip", 20, true, {28, 82, false}},
        HeightCase {"ExactlyTheMinimum", 28, false, {28, 48, false}},
        HeightCase {"SeveralLines", 100, false, {100, 120, false}},
        HeightCase {"SeveralLinesWithChip", 100, true, {100, 154, false}},
        HeightCase {"ExactlyTheMaximum", 180, false, {180, 200, false}},
        HeightCase {"ExactlyTheMaximumWithChip", 180, true, {180, 234, false}},
        HeightCase {"OnePixelOverTheMaximum", 181, false, {180, 200, true}},
        HeightCase {"OnePixelOverTheMaximumWithChip", 181, true, {180, 234, true}},
        HeightCase {"FarOverTheMaximum", 2000, false, {180, 200, true}},
        HeightCase {"RoomForTheWholeMaximum", 2000, true, {180, 234, true}, 234},
        HeightCase {"ASmallWindowShrinksTheMaximum", 2000, true, {120, 174, true}, 174},
        HeightCase {"ASmallWindowLeavesShortTextAlone", 100, true, {100, 154, false}, 174},
        HeightCase {"NeverBelowOneLine", 2000, true, {28, 82, true}, 10}),
    test::CaseName());

} // namespace
} // namespace tarnwick
