#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(CaseName, KeepsLettersAndDigitsAndJoinsTheRestWithOneUnderscore)
{
    EXPECT_EQ(test::testName(QStringLiteral("free with billing")), "free_with_billing");
    EXPECT_EQ(test::testName(QStringLiteral("not UTF-8")), "not_UTF_8");
    EXPECT_EQ(test::testName(QStringLiteral("  ancestors' space, too ")), "ancestors_space_too");
    EXPECT_EQ(test::testName(QStringLiteral("caf\u00e9 noir")), "caf_noir");
}

enum class Side { left, right };

void PrintTo(Side side, std::ostream* out)
{
    *out << (side == Side::left ? "left side" : "right side");
}

class PrintedSide : public testing::TestWithParam<Side> { };

TEST_P(PrintedSide, IsNamedAfterWhatItsPrinterSays)
{
    const std::string expected = GetParam() == Side::left ? "left_side" : "right_side";
    EXPECT_EQ(
        testing::UnitTest::GetInstance()->current_test_info()->name(), "IsNamedAfterWhatItsPrinterSays/" + expected);
}

INSTANTIATE_TEST_SUITE_P(Sides, PrintedSide, testing::Values(Side::left, Side::right), test::PrintedName());

} // namespace
} // namespace tarnwick
