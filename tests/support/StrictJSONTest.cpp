#include "support/StrictJSON.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnwick::json {
namespace {

using Kind = DecodingError::Kind;

Kind failureOf(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const DecodingError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "expected a decoding error";
    return Kind::notJSON;
}

TEST(StrictJSON, ParseRejectsWhatIsNotOneJSONDocument)
{
    for (const char* bad : {"", "{", "{} {}", "nul", "\"\xff\""})
        EXPECT_EQ(failureOf([&] { parse(QByteArray(bad)); }), Kind::notJSON) << bad;
    EXPECT_EQ(parse(QByteArray("{\"a\":1}"))["a"], 1);
    EXPECT_EQ(parse(QByteArrayView("data: [2]").sliced(6)), nlohmann::json::array({2})) << "a view into a line";
}

TEST(StrictJSON, MissingAndNullDifferFromWrongType)
{
    const auto object = parse(QByteArray(R"({"text":"hé","null":null,"number":3,"flag":true})"));
    EXPECT_EQ(required<QString>(object, "text"), QStringLiteral("hé"));
    EXPECT_EQ(failureOf([&] { required<QString>(object, "absent"); }), Kind::missing);
    EXPECT_EQ(failureOf([&] { required<QString>(object, "null"); }), Kind::missing);
    EXPECT_EQ(failureOf([&] { required<QString>(object, "number"); }), Kind::wrongType);
    EXPECT_EQ(optional<QString>(object, "absent"), std::nullopt);
    EXPECT_EQ(optional<QString>(object, "null"), std::nullopt);
    EXPECT_EQ(failureOf([&] { optional<bool>(object, "number"); }), Kind::wrongType);
    EXPECT_EQ(optional<bool>(object, "flag"), true);
    EXPECT_EQ(failureOf([&] { required<QString>(parse(QByteArray("[1]")), "text"); }), Kind::wrongType);
    EXPECT_EQ(requiredMember(object, "number"), 3);
    EXPECT_EQ(failureOf([&] { requiredMember(object, "null"); }), Kind::missing);
    EXPECT_EQ(failureOf([&] { requiredMember(object, "absent"); }), Kind::missing);
}

TEST(StrictJSON, IntegersAcceptOnlyWholeNumbersInRange)
{
    struct Case {
        const char* json;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"3.0", 3},
        {"1e3", 1000},
        {"3.5", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"1e300", std::nullopt},
        {"\"42\"", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = parse(QByteArray(c.json));
        EXPECT_EQ(wholeInt64(value), c.expected) << c.json;
        if (c.expected)
            EXPECT_EQ(as<std::int64_t>(value), *c.expected) << c.json;
        else
            EXPECT_EQ(failureOf([&] { as<std::int64_t>(value); }), Kind::wrongType) << c.json;
    }
    EXPECT_DOUBLE_EQ(as<double>(parse(QByteArray("2"))), 2.0);
}

TEST(StrictJSON, WholeDoublesWithinRangeAreIntegers)
{
    struct Case {
        double number;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {12.0, 12},
        {-0.0, 0},
        {12.5, std::nullopt},
        {-9223372036854775808.0, INT64_MIN},
        {9223372036854775808.0, std::nullopt},
        {-9223372036854777856.0, std::nullopt}, // the next double below the range
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wholeInt64(c.number), c.expected) << c.number;
}

TEST(StrictJSON, MessagesAreTheUserFacingTexts)
{
    EXPECT_STREQ(
        DecodingError(Kind::notJSON).what(), "The data couldn't be read because it isn't in the correct format.");
    EXPECT_STREQ(DecodingError(Kind::missing).what(), "The data couldn't be read because it is missing.");
}

} // namespace
} // namespace tarnwick::json
