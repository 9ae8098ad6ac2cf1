/*
 * Checks the name conversion with inner runs, with separators at both ends and with a letter
 * outside ASCII, which separates just as a space does.
 */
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

} // namespace
} // namespace tarnwick
