/*
 * Checks strict JSON decoding in two stages: parse accepts exactly one document from raw bytes,
 * and typed accessors then take values out of it. Failures are compared by their kind, so
 * malformed input, a missing member and a member of the wrong type stay distinct. Two tables cover
 * the edge of the 64-bit integer range, one starting from JSON text and one from doubles.
 */
#include "support/StrictJSON.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnwick::json {
namespace {

using test::PrintTo;

using Kind = DecodingError::Kind;

// Runs `decode` and answers the kind of its decoding error. When nothing is thrown, the test is
// marked as failed and the returned kind is a mere placeholder; exceptions of other types pass
// through.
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

struct NotJSONCase {
    const char* name;
    const char* bytes;
};

class StrictJSONParse : public ::testing::TestWithParam<NotJSONCase> { };

TEST_P(StrictJSONParse, RejectsWhatIsNotOneJSONDocument)
{
    const QByteArray bytes(GetParam().bytes);
    EXPECT_EQ(failureOf([&] { parse(bytes); }), Kind::notJSON);
}

// The byte 0xff occurs nowhere in UTF-8, so the last case is well-formed JSON around text that is
// not.
INSTANTIATE_TEST_SUITE_P(Bytes, StrictJSONParse,
    ::testing::Values(NotJSONCase {"empty", ""}, NotJSONCase {"unclosedObject", "{"},
        NotJSONCase {"twoDocuments", "{} {}"}, NotJSONCase {"cutLiteral", "nul"},
        NotJSONCase {"stringNotUTF8", "\"\xff\""}),
    test::CaseName());

TEST(StrictJSON, ParsesOneDocumentAlsoFromAView)
{
    EXPECT_EQ(parse(QByteArray("{\"a\":1}"))["a"], 1);
    // "data: " is six characters long, so the view starts at "[2]" in the middle of a longer
    // buffer.
    EXPECT_EQ(parse(QByteArrayView("data: [2]").sliced(6)), nlohmann::json::array({2})) << "a view into a line";
}

TEST(StrictJSON, MissingAndNullDifferFromWrongType)
{
    const auto object = parse(QByteArray(R"({"text":"hé","null":null,"number":3,"flag":true})"));
    EXPECT_EQ(required<QString>(object, "text"), QStringLiteral("hé"));
    EXPECT_EQ(failureOf([&] { required<QString>(object, "absent"); }), Kind::missing);
    // Null counts as missing for a required member and as nullopt for an optional one, but an
    // optional member of another type still fails.
    EXPECT_EQ(failureOf([&] { required<QString>(object, "null"); }), Kind::missing);
    EXPECT_EQ(failureOf([&] { required<QString>(object, "number"); }), Kind::wrongType);
    EXPECT_EQ(optional<QString>(object, "absent"), std::nullopt);
    EXPECT_EQ(optional<QString>(object, "null"), std::nullopt);
    EXPECT_EQ(failureOf([&] { optional<bool>(object, "number"); }), Kind::wrongType);
    EXPECT_EQ(optional<bool>(object, "flag"), true);
    // An array has no members at all; that is a wrong type, not a missing member.
    EXPECT_EQ(failureOf([&] { required<QString>(parse(QByteArray("[1]")), "text"); }), Kind::wrongType);
    EXPECT_EQ(requiredMember(object, "number"), 3);
    EXPECT_EQ(failureOf([&] { requiredMember(object, "null"); }), Kind::missing);
    EXPECT_EQ(failureOf([&] { requiredMember(object, "absent"); }), Kind::missing);
}

// Without an expected value, wholeInt64 must answer nullopt and as<std::int64_t> must throw
// wrongType for the same input.
struct IntegerCase {
    const char* name;
    const char* json;
    std::optional<std::int64_t> expected;
};

class StrictJSONIntegers : public ::testing::TestWithParam<IntegerCase> { };

TEST_P(StrictJSONIntegers, AcceptOnlyWholeNumbersInRange)
{
    const auto value = parse(QByteArray(GetParam().json));
    EXPECT_EQ(wholeInt64(value), GetParam().expected);
    if (GetParam().expected)
        EXPECT_EQ(as<std::int64_t>(value), *GetParam().expected);
    else
        EXPECT_EQ(failureOf([&] { as<std::int64_t>(value); }), Kind::wrongType);
}

// The form of the number does not matter, only its value: 3.0 and 1e3 are whole.
// 9223372036854775807 is 2^63 - 1, the largest that fits; the next one would still fit an unsigned
// integer and must be refused, not wrapped to a negative number.
INSTANTIATE_TEST_SUITE_P(Numbers, StrictJSONIntegers,
    ::testing::Values(IntegerCase {"integer", "42", 42}, IntegerCase {"negative", "-7", -7},
        IntegerCase {"wholeFraction", "3.0", 3}, IntegerCase {"exponent", "1e3", 1000},
        IntegerCase {"fraction", "3.5", std::nullopt}, IntegerCase {"largest", "9223372036854775807", INT64_MAX},
        IntegerCase {"pastLargest", "9223372036854775808", std::nullopt},
        IntegerCase {"farPastLargest", "1e300", std::nullopt}, IntegerCase {"text", "\"42\"", std::nullopt},
        IntegerCase {"boolean", "true", std::nullopt}),
    test::CaseName());

TEST(StrictJSON, DoublesAcceptIntegers)
{
    EXPECT_DOUBLE_EQ(as<double>(parse(QByteArray("2"))), 2.0);
}

struct DoubleCase {
    const char* name;
    double number;
    std::optional<std::int64_t> expected;
};

class StrictJSONWholeDoubles : public ::testing::TestWithParam<DoubleCase> { };

TEST_P(StrictJSONWholeDoubles, WithinRangeAreIntegers)
{
    EXPECT_EQ(wholeInt64(GetParam().number), GetParam().expected);
}

// 2^63 is exact as a double while INT64_MAX is not and rounds up to it, so a comparison with "not
// above INT64_MAX" would let pastLargest in. At the lower end -2^63 itself fits, and the next
// double is 2048 further down.
INSTANTIATE_TEST_SUITE_P(Numbers, StrictJSONWholeDoubles,
    ::testing::Values(DoubleCase {"whole", 12.0, 12}, DoubleCase {"negativeZero", -0.0, 0},
        DoubleCase {"fraction", 12.5, std::nullopt}, DoubleCase {"smallest", -9223372036854775808.0, INT64_MIN},
        DoubleCase {"pastLargest", 9223372036854775808.0, std::nullopt},
        DoubleCase {"nextBelowTheRange", -9223372036854777856.0, std::nullopt},
        DoubleCase {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
        DoubleCase {"notANumber", std::numeric_limits<double>::quiet_NaN(), std::nullopt}),
    test::CaseName());

TEST(StrictJSON, MessagesAreTheUserFacingTexts)
{
    EXPECT_STREQ(
        DecodingError(Kind::notJSON).what(), "The data couldn't be read because it isn't in the correct format.");
    EXPECT_STREQ(DecodingError(Kind::missing).what(), "The data couldn't be read because it is missing.");
}

} // namespace
} // namespace tarnwick::json
