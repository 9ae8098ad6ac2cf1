#include "backend/ResponsesClientError.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ResponsesClientError, Texts)
{
    const std::pair<ResponsesClientError, const char*> cases[] = {
        {ResponsesClientError::quotaExceeded(std::nullopt), "Your Tarnwick token quota has been reached."},
        {ResponsesClientError::httpError(503, QStringLiteral("busy %1")),
            "Tarnwick request failed with HTTP 503: busy %1"},
        {ResponsesClientError::httpError(-1, QStringLiteral("No HTTP response.")),
            "Tarnwick request failed with HTTP -1: No HTTP response."},
        {ResponsesClientError::apiError(QStringLiteral("Überlastet")), "Überlastet"},
        {ResponsesClientError::attachmentDataUnavailable(), "Attachment data is not available."},
        {ResponsesClientError::incompleteStream(), "Tarnwick streaming response ended before completion."},
        {ResponsesClientError::missingOutput(), "The model response did not include text output."},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(text));
        EXPECT_STREQ(error.what(), text);
    }
}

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
