/*
 * Tests the path from one line of a streamed answer to the finished result. The first tables pass
 * parsed JSON straight to the helpers that pick a headline, convert a token count or find an error
 * text. The later tests feed whole lines to a ResponseStreamReader, mostly through read(), which
 * keeps what the lines yielded and then either the response from finish() or the text of the
 * exception. The reader carries text and usage from line to line, so the order of the lines
 * matters and read() makes a new reader for each run.
 */
#include "backend/ActivityHeadlines.h"
#include "backend/ResponseStreamReader.h"
#include "backend/ResponseUsage.h"
#include "backend/ResponsesClientError.h"
#include "support/CaseName.h"
#include "support/StrictJSON.h"

#include <QList>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::PrintTo;

// Throws on malformed text, so a mistyped row fails its test instead of comparing against an empty
// value.
nlohmann::json parsed(const char* text)
{
    return nlohmann::json::parse(text);
}

struct HeadlineCase {
    const char* name;
    const char* event;
    // nullopt means that the event must give no headline at all, which is not the same as an empty
    // one.
    std::optional<const char*> headline;
};

class ActivityHeadlineTest : public ::testing::TestWithParam<HeadlineCase> { };

TEST_P(ActivityHeadlineTest, ChoosesByType)
{
    const nlohmann::json event = parsed(GetParam().event);
    // The const operator[] requires the key to exist, so a row without "type" does not belong in
    // this table.
    const auto headline = activityHeadline(event["type"].get<std::string>(), event);
    // The expected text is converted to QString first, so the comparison is by content and not by
    // pointer.
    if (GetParam().headline)
        EXPECT_EQ(headline, QString::fromUtf8(*GetParam().headline));
    else
        EXPECT_EQ(headline, std::nullopt);
}

// Two rules meet here. An event named after a call or after reasoning is judged by its own type,
// and "response.reasoning" without a suffix gives nothing. An output_item event is judged by
// item.type instead, where "reasoning" gives nothing either. An item that is missing, is not an
// object or has a type that is not a string yields no headline rather than an error.
INSTANTIATE_TEST_SUITE_P(Events, ActivityHeadlineTest,
    ::testing::Values(HeadlineCase {"created", R"({"type":"response.created"})", "Thinking"},
        HeadlineCase {"inProgress", R"({"type":"response.in_progress"})", "Thinking"},
        HeadlineCase {"queued", R"({"type":"response.queued"})", "Thinking"},
        HeadlineCase {"reasoningSummaryDelta", R"({"type":"response.reasoning_summary_text.delta"})", "Thinking"},
        HeadlineCase {"reasoningSummaryPartDone", R"({"type":"response.reasoning_summary_part.done"})", "Thinking"},
        HeadlineCase {"reasoningTextDone", R"({"type":"response.reasoning_text.done"})", "Thinking"},
        HeadlineCase {"reasoningWithoutSuffix", R"({"type":"response.reasoning"})", std::nullopt},
        HeadlineCase {
            "reasoningItemAdded", R"({"type":"response.output_item.added","item":{"type":"reasoning"}})", std::nullopt},
        HeadlineCase {
            "messageItemAdded", R"({"type":"response.output_item.added","item":{"type":"message"}})", std::nullopt},
        HeadlineCase {"webSearchItemAdded",
            R"({"type":"response.output_item.added","item":{"type":"web_search_call"}})", "Searching the web"},
        HeadlineCase {
            "mcpItemDone", R"({"type":"response.output_item.done","item":{"type":"mcp_call"}})", "Using a tool"},
        HeadlineCase {"functionItemDone", R"({"type":"response.output_item.done","item":{"type":"function_call"}})",
            "Using a tool"},
        HeadlineCase {"itemTypeNotAString", R"({"type":"response.output_item.added","item":{"type":7}})", std::nullopt},
        HeadlineCase {"itemMissing", R"({"type":"response.output_item.added"})", std::nullopt},
        HeadlineCase {
            "itemNotAnObject", R"({"type":"response.output_item.added","item":"web_search_call"})", std::nullopt},
        HeadlineCase {"webSearchSearching", R"({"type":"response.web_search_call.searching"})", "Searching the web"},
        HeadlineCase {"functionArguments", R"({"type":"response.function_call_arguments.delta"})", "Using a tool"},
        HeadlineCase {"customToolInput", R"({"type":"response.custom_tool_call_input.delta"})", "Using a tool"},
        HeadlineCase {"codeInterpreter", R"({"type":"response.code_interpreter_call.interpreting"})", "Using a tool"},
        HeadlineCase {"fileSearch", R"({"type":"response.file_search_call.searching"})", "Using a tool"},
        HeadlineCase {"mcpInProgress", R"({"type":"response.mcp_call.in_progress"})", "Using a tool"},
        HeadlineCase {"textDelta", R"({"type":"response.output_text.delta","delta":"x"})", std::nullopt},
        HeadlineCase {"completed", R"({"type":"response.completed"})", std::nullopt}),
    test::CaseName());

// Item types have no suffix to allow for, so an extra "_x" or a capital letter is enough to get no
// headline.
TEST(ActivityHeadline, OutputItemTypesCompareExactly)
{
    EXPECT_EQ(activityHeadlineForOutputItemType("file_search_call"), QStringLiteral("Using a tool"));
    EXPECT_EQ(activityHeadlineForOutputItemType("code_interpreter_call"), QStringLiteral("Using a tool"));
    EXPECT_EQ(activityHeadlineForOutputItemType("custom_tool_call"), QStringLiteral("Using a tool"));
    EXPECT_EQ(activityHeadlineForOutputItemType("web_search_call_x"), std::nullopt);
    EXPECT_EQ(activityHeadlineForOutputItemType("Web_search_call"), std::nullopt);
}

struct UsageIntCase {
    const char* name;
    const char* json;
    std::optional<std::int64_t> expected;
};

class UsageIntTest : public ::testing::TestWithParam<UsageIntCase> { };

TEST_P(UsageIntTest, Converts)
{
    const nlohmann::json value = parsed(GetParam().json);
    EXPECT_EQ(usageInt(&value), GetParam().expected);
}

// Fractions are cut towards zero, so 12.9 gives 12 and -12.9 gives -12. Text may hold one sign and
// digits only: "+40" gives 40, but "4e1" and " 40" give nothing. Values outside the 64-bit range
// are dropped, not clamped: 9223372036854775808 is one more than INT64_MAX. 18446744073709551616
// is 2^64, too large even for an unsigned 64-bit integer, so the parser delivers it as a double.
// -9.2233720368547758e18 is a double as well, but it is exactly -2^63 and therefore still fits.
INSTANTIATE_TEST_SUITE_P(Values, UsageIntTest,
    ::testing::Values(UsageIntCase {"integer", "12", 12}, UsageIntCase {"negativeInteger", "-3", -3},
        UsageIntCase {"fraction", "12.9", 12}, UsageIntCase {"negativeFraction", "-12.9", -12},
        UsageIntCase {"digits", R"("40")", 40}, UsageIntCase {"plusSign", R"("+40")", 40},
        UsageIntCase {"minusSign", R"("-40")", -40}, UsageIntCase {"exponentText", R"("4e1")", std::nullopt},
        UsageIntCase {"emptyText", R"("")", std::nullopt}, UsageIntCase {"signOnly", R"("+")", std::nullopt},
        UsageIntCase {"leadingSpace", R"(" 40")", std::nullopt},
        UsageIntCase {"fractionText", R"("4.0")", std::nullopt}, UsageIntCase {"tooLarge", "1e30", std::nullopt},
        UsageIntCase {"tooSmall", "-1e30", std::nullopt}, UsageIntCase {"largest", "9223372036854775807", INT64_MAX},
        UsageIntCase {"pastLargest", "9223372036854775808", std::nullopt},
        UsageIntCase {"smallest", "-9223372036854775808", INT64_MIN},
        UsageIntCase {"farPastLargest", "18446744073709551616", std::nullopt},
        UsageIntCase {"largestAsText", R"("9223372036854775807")", INT64_MAX},
        UsageIntCase {"pastLargestAsText", R"("9223372036854775808")", std::nullopt},
        UsageIntCase {"smallestAsText", R"("-9223372036854775808")", INT64_MIN},
        UsageIntCase {"pastSmallestAsText", R"("-9223372036854775809")", std::nullopt},
        UsageIntCase {"pastLargestWithExponent", "9.3e18", std::nullopt},
        UsageIntCase {"smallestWithExponent", "-9.2233720368547758e18", INT64_MIN},
        UsageIntCase {"null", "null", std::nullopt}, UsageIntCase {"boolean", "true", std::nullopt},
        UsageIntCase {"array", "[1]", std::nullopt}, UsageIntCase {"object", R"({"n":1})", std::nullopt}),
    test::CaseName());

TEST(UsageInt, MissingIsAbsent)
{
    EXPECT_EQ(usageInt(nullptr), std::nullopt);
}

TEST(ReadUsage, LastConvertibleValueWins)
{
    // readUsage() updates these in place, so they carry the last good value from one call to the
    // next.
    std::optional<std::int64_t> input;
    std::optional<std::int64_t> cached;
    readUsage(parsed(R"({"input_tokens":10,"input_tokens_details":{"cached_tokens":4}})"), input, cached);
    // Neither "x" nor 1e30 converts, so 10 and 4 from the first call must survive.
    readUsage(parsed(R"({"input_tokens":"x","input_tokens_details":{"cached_tokens":1e30}})"), input, cached);
    EXPECT_EQ(input, 10);
    EXPECT_EQ(cached, 4);
    // The two counts are updated independently: 11 replaces 10, while details that are an array
    // leave the cached count at 4.
    readUsage(parsed(R"({"input_tokens":11,"input_tokens_details":[5]})"), input, cached);
    EXPECT_EQ(input, 11);
    EXPECT_EQ(cached, 4);
}

struct ErrorMessageCase {
    const char* name;
    const char* event;
    const char* message;
};

class ErrorMessageTest : public ::testing::TestWithParam<ErrorMessageCase> { };

TEST_P(ErrorMessageTest, TakesTheFirstString)
{
    EXPECT_EQ(extractErrorMessage(parsed(GetParam().event)), QString::fromUtf8(GetParam().message));
}

// The rows fix the search order: response.error.message, then error.message, then the top-level
// message, then a fixed text. A candidate of the wrong type is passed over and does not end the
// search, so with 5 in the first place the result is "outer".
INSTANTIATE_TEST_SUITE_P(Events, ErrorMessageTest,
    ::testing::Values(
        ErrorMessageCase {"responseErrorFirst",
            R"({"response":{"error":{"message":"inner"}},"error":{"message":"outer"},"message":"top"})", "inner"},
        ErrorMessageCase {"responseMessageNotAString",
            R"({"response":{"error":{"message":5}},"error":{"message":"outer"},"message":"top"})", "outer"},
        ErrorMessageCase {"errorNotAnObject", R"({"response":{"error":null},"error":"flat","message":"top"})", "top"},
        ErrorMessageCase {"noMessage", R"({"type":"error"})", "Tarnwick streaming request failed."},
        ErrorMessageCase {"messageNotAString", R"({"message":["no"]})", "Tarnwick streaming request failed."}),
    test::CaseName());

// Reads the lines and records what the caller would be handed, in order.
struct ReadResult {
    // Entries are "activity:" or "delta:" followed by the text, in one list so that their relative
    // order can be checked.
    QStringList handedOn;
    // Set only when finish() returned; after an exception it stays empty and error holds the text.
    std::optional<StreamedResponse> response;
    QString error;
};

// Turns an exception into data, so a test can check the error together with what was handed on
// before it.
ReadResult read(const QList<QByteArray>& lines)
{
    ReadResult result;
    ResponseStreamReader reader;
    try {
        for (const QByteArray& line : lines) {
            const StreamEvent event = reader.readLine(line);
            // If one event carried both, the headline would be recorded before the text.
            if (event.activity)
                result.handedOn.append(QStringLiteral("activity:") + *event.activity);
            if (event.delta)
                result.handedOn.append(QStringLiteral("delta:") + *event.delta);
        }
        // Reached only if no line threw, since an exception in readLine() skips the remaining
        // lines as well as this call.
        result.response = reader.finish();
    } catch (const std::exception& error) {
        result.error = QString::fromUtf8(error.what());
    }
    return result;
}

TEST(ResponseStreamReader, FoldsDeltasAfterTheirHeadlines)
{
    const auto result
        = read({R"(data: {"type":"response.created"})", R"(data: {"type":"response.output_text.delta","delta":"Hel"})",
            R"(data: {"type":"response.output_text.delta","delta":"lo"})", R"(data: {"type":"response.completed"})"});
    ASSERT_TRUE(result.response) << result.error.toStdString();
    // The completed event leaves no entry; it only allows finish() to succeed.
    EXPECT_EQ(result.handedOn, (QStringList {u"activity:Thinking"_s, u"delta:Hel"_s, u"delta:lo"_s}));
    EXPECT_EQ(result.response->text, QStringLiteral("Hello"));
    EXPECT_EQ(result.response->inputTokens, std::nullopt);
}

TEST(ResponseStreamReader, SkipsLinesThatAreNotEvents)
{
    // Only the line with "yes" may count. Comments, other fields and blank lines are skipped, and
    // so is "data:" without the space after the colon. Valid JSON that is not an object, or whose
    // type is missing or not a string, is skipped without an error, although malformed JSON is a
    // failure in the table further down.
    const auto result = read({": keep-alive", "event: response.output_text.delta", "id: 4", "",
        R"(data:{"type":"response.output_text.delta","delta":"no"})", "data: [DONE]", R"(data: [1,2])",
        R"(data: "text")", R"(data: {"type":7,"delta":"no"})", R"(data: {"delta":"no"})",
        R"(data: {"type":"response.output_text.delta","delta":"yes"})", R"(data: {"type":"response.completed"})"});
    ASSERT_TRUE(result.response) << result.error.toStdString();
    EXPECT_EQ(result.response->text, QStringLiteral("yes"));
}

TEST(ResponseStreamReader, DoneAfterDoneStillNeedsCompletion)
{
    // "[DONE]" does not stand in for response.completed: without that event the text "x" is not
    // returned and finish() throws.
    const auto result = read({R"(data: {"type":"response.output_text.delta","delta":"x"})", "data: [DONE]"});
    EXPECT_EQ(result.error, QStringLiteral("Tarnwick streaming response ended before completion."));
}

TEST(ResponseStreamReader, TextDoneFillsOnlyAnEmptyAnswer)
{
    const auto alone = read(
        {R"(data: {"type":"response.output_text.done","text":"Whole"})", R"(data: {"type":"response.completed"})"});
    ASSERT_TRUE(alone.response);
    EXPECT_EQ(alone.response->text, QStringLiteral("Whole"));
    // Text taken from the done event reaches the response but is never handed on as a delta, so a
    // caller who shows only deltas would have seen nothing.
    EXPECT_TRUE(alone.handedOn.isEmpty());

    const auto afterDeltas = read({R"(data: {"type":"response.output_text.delta","delta":"Part"})",
        R"(data: {"type":"response.output_text.done","text":"Other"})", R"(data: {"type":"response.completed"})"});
    ASSERT_TRUE(afterDeltas.response);
    // Once deltas have produced text, the done event's text is ignored, even where it differs.
    EXPECT_EQ(afterDeltas.response->text, QStringLiteral("Part"));
}

TEST(ResponseStreamReader, IgnoresDeltasAndTextsThatAreNotStrings)
{
    const auto result = read({R"(data: {"type":"response.output_text.delta","delta":5})",
        R"(data: {"type":"response.output_text.done","text":null})",
        R"(data: {"type":"response.output_text.delta","delta":" kept "})", R"(data: {"type":"response.completed"})"});
    ASSERT_TRUE(result.response);
    // The spaces around the text are kept; the answer is not trimmed.
    EXPECT_EQ(result.response->text, QStringLiteral(" kept "));
    EXPECT_EQ(result.handedOn, QStringList {u"delta: kept "_s});
}

TEST(ResponseStreamReader, ReadsUsageFromResponseOrTopLevel)
{
    // Traced line by line: the text "40" gives 40. In the second line response.usage is not an
    // object, so the top-level usage is used and 12.9 gives 12. The third line has no usage and
    // changes nothing. In the last line response.usage is an object and wins over the top-level
    // 99; its 1e30 does not convert, so 12 stays, and the cached count becomes 3.
    const auto result = read({R"(data: {"type":"response.created","usage":{"input_tokens":"40"}})",
        R"(data: {"type":"response.output_text.delta","delta":"x","response":{"usage":"none"},"usage":{"input_tokens":12.9}})",
        R"(data: {"type":"response.in_progress"})",
        R"(data: {"type":"response.completed","response":{"usage":{"input_tokens":1e30,"input_tokens_details":{"cached_tokens":3}}},"usage":{"input_tokens":99}})"});
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->inputTokens, 12);
    EXPECT_EQ(result.response->cachedInputTokens, 3);
}

struct OutcomeCase {
    const char* name;
    QList<QByteArray> lines;
    const char* error;
};

class ResponseStreamOutcomeTest : public ::testing::TestWithParam<OutcomeCase> { };

TEST_P(ResponseStreamOutcomeTest, FailsWithTheText)
{
    const auto result = read(GetParam().lines);
    EXPECT_FALSE(result.response);
    EXPECT_EQ(result.error, QString::fromUtf8(GetParam().error));
}

// An answer of white space alone counts as no text. 1e999 is well-formed but overflows a double,
// which the parser reports as an error, so it ends with the same message as broken JSON. In
// failedEvent the failure wins over both the earlier delta and the completion after it, which is
// no longer read.
INSTANTIATE_TEST_SUITE_P(Failures, ResponseStreamOutcomeTest,
    ::testing::Values(OutcomeCase {"emptyBody", {}, "Tarnwick streaming response ended before completion."},
        OutcomeCase {"whiteSpaceOnly",
            {R"(data: {"type":"response.output_text.delta","delta":" \n\t"})",
                R"(data: {"type":"response.completed"})"},
            "The model response did not include text output."},
        OutcomeCase {
            "noText", {R"(data: {"type":"response.completed"})"}, "The model response did not include text output."},
        OutcomeCase {"notJSON", {R"(data: {"type":"response.created")"},
            "The data couldn't be read because it isn't in the correct format."},
        OutcomeCase {"numberOverflow", {R"(data: {"type":"response.created","usage":{"input_tokens":1e999}})"},
            "The data couldn't be read because it isn't in the correct format."},
        OutcomeCase {"errorEvent", {R"(data: {"type":"error","message":"Rate limited"})"}, "Rate limited"},
        OutcomeCase {"failedEvent",
            {R"(data: {"type":"response.output_text.delta","delta":"x"})",
                R"(data: {"type":"response.failed","response":{"error":{"message":"Model overloaded"}}})",
                R"(data: {"type":"response.completed"})"},
            "Model overloaded"},
        OutcomeCase {"errorWithoutMessage", {R"(data: {"type":"error"})"}, "Tarnwick streaming request failed."}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ResponseStreamReader, FailureEventsAreAPIErrors)
{
    // Drives the reader directly because read() keeps only the text of an exception, and here its
    // type and kind matter.
    ResponseStreamReader reader;
    try {
        reader.readLine(R"(data: {"type":"error","error":{"message":"bad"}})");
        FAIL() << "no error";
    } catch (const ResponsesClientError& error) {
        EXPECT_EQ(error.kind(), ResponsesClientError::Kind::apiError);
        EXPECT_EQ(error.detail(), QStringLiteral("bad"));
    }
}

} // namespace
} // namespace tarnwick
