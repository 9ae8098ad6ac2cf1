#include "backend/ResponsesClientError.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

struct TextCase {
    const char* name;
    ResponsesClientError error;
    const char* text;
};

class ResponsesClientErrorText : public ::testing::TestWithParam<TextCase> { };

TEST_P(ResponsesClientErrorText, IsTheDescription)
{
    EXPECT_EQ(GetParam().error.errorDescription(), QString::fromUtf8(GetParam().text));
    EXPECT_STREQ(GetParam().error.what(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Errors, ResponsesClientErrorText,
    ::testing::Values(TextCase {"quotaExceeded", ResponsesClientError::quotaExceeded(std::nullopt),
                          "Your Tarnwick token quota has been reached."},
        TextCase {"httpError", ResponsesClientError::httpError(503, QStringLiteral("busy %1")),
            "Tarnwick request failed with HTTP 503: busy %1"},
        TextCase {"noHTTPResponse", ResponsesClientError::httpError(-1, QStringLiteral("No HTTP response.")),
            "Tarnwick request failed with HTTP -1: No HTTP response."},
        TextCase {"apiError", ResponsesClientError::apiError(QStringLiteral("Überlastet")), "Überlastet"},
        TextCase {"attachmentDataUnavailable", ResponsesClientError::attachmentDataUnavailable(),
            "Attachment data is not available."},
        TextCase {"incompleteStream", ResponsesClientError::incompleteStream(),
            "Tarnwick streaming response ended before completion."},
        TextCase {
            "missingOutput", ResponsesClientError::missingOutput(), "The model response did not include text output."}),
    test::CaseName());

TEST(ResponsesClientError, CarriesItsPayload)
{
    const TarnwickQuotaSnapshot quota {QStringLiteral("free"), 10, 10, 0, QStringLiteral("p"), QStringLiteral("r")};
    const auto refused = ResponsesClientError::quotaExceeded(quota);
    EXPECT_EQ(refused.kind(), ResponsesClientError::Kind::quotaExceeded);
    EXPECT_EQ(refused.quota(), quota);
    const auto failed = ResponsesClientError::httpError(429, QStringLiteral("slow down"));
    EXPECT_EQ(failed.kind(), ResponsesClientError::Kind::httpError);
    EXPECT_EQ(failed.status(), 429);
    EXPECT_EQ(failed.detail(), QStringLiteral("slow down"));
}

} // namespace
} // namespace tarnwick
