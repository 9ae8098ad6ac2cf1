/*
 * Checks the texts that ResponsesClientError shows to the user and the payload it carries. The
 * table builds errors through the factory functions and compares both ways of reading the text;
 * the last test reads the kind, quota, status and detail back.
 */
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
    // Both accessors must agree. what() is compared byte for byte with the literal, so the
    // "Überlastet" row also checks that it returns UTF-8.
    EXPECT_EQ(GetParam().error.errorDescription(), QString::fromUtf8(GetParam().text));
    EXPECT_STREQ(GetParam().error.what(), GetParam().text);
}

// "busy %1" must come through unchanged, so the detail may not be treated as a format string. For
// an HTML page the title is used without its status number: "502 Bad Gateway" becomes "Bad
// Gateway". Without a title the visible text is used: style and script are left out, runs of
// spaces shrink to one, "&amp;" is decoded and only the first three blocks remain, so "Reference
// #42" is dropped. A page with nothing to show leaves the text ending after the colon and space.
// "expected <b> to close" merely mentions a tag and is not treated as a page.
INSTANTIATE_TEST_SUITE_P(Errors, ResponsesClientErrorText,
    ::testing::Values(TextCase {"quotaExceeded", ResponsesClientError::quotaExceeded(std::nullopt),
                          "Your Tarnwick token quota has been reached."},
        TextCase {"httpError", ResponsesClientError::httpError(503, QStringLiteral("busy %1")),
            "Tarnwick request failed with HTTP 503: busy %1"},
        TextCase {"noHTTPResponse", ResponsesClientError::httpError(-1, QStringLiteral("No HTTP response.")),
            "Tarnwick request failed with HTTP -1: No HTTP response."},
        TextCase {"htmlPageTitle",
            ResponsesClientError::httpError(502,
                QStringLiteral("<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 "
                               "Bad Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>")),
            "Tarnwick request failed with HTTP 502: Bad Gateway"},
        TextCase {"htmlPageWithoutTitle",
            ResponsesClientError::httpError(503,
                QStringLiteral("<!DOCTYPE html><html><head><style>p{color:red}</style></head><body><script>var a = "
                               "1;</script><h1>Service   Unavailable</h1><p>The proxy &amp; its backend are "
                               "down.</p><p>Try again later.</p><p>Reference #42</p></body></html>")),
            "Tarnwick request failed with HTTP 503: Service Unavailable\nThe proxy & its backend are down.\nTry again "
            "later."},
        TextCase {"htmlPageWithoutText",
            ResponsesClientError::httpError(500, QStringLiteral("<html><body><img src=\"x.png\"></body></html>")),
            "Tarnwick request failed with HTTP 500: "},
        TextCase {"htmlTitleOnlyTheStatus",
            ResponsesClientError::httpError(504, QStringLiteral("<html><title>504</title></html>")),
            "Tarnwick request failed with HTTP 504: "},
        TextCase {"textThatMentionsTags", ResponsesClientError::httpError(400, QStringLiteral("expected <b> to close")),
            "Tarnwick request failed with HTTP 400: expected <b> to close"},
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
    // The limit is fully used here: 10 of 10, with 0 remaining.
    const TarnwickQuotaSnapshot quota {QStringLiteral("free"), 10, 10, 0, QStringLiteral("p"), QStringLiteral("r")};
    const auto refused = ResponsesClientError::quotaExceeded(quota);
    EXPECT_EQ(refused.kind(), ResponsesClientError::Kind::quotaExceeded);
    EXPECT_EQ(refused.quota(), quota);
    const auto failed = ResponsesClientError::httpError(429, QStringLiteral("slow down"));
    EXPECT_EQ(failed.kind(), ResponsesClientError::Kind::httpError);
    EXPECT_EQ(failed.status(), 429);
    // detail() is the bare text from the server; the sentence with the status around it appears
    // only in the description.
    EXPECT_EQ(failed.detail(), QStringLiteral("slow down"));
}

} // namespace
} // namespace tarnwick
