/*
 * Checks how a configured service address becomes the responses endpoint, the service root and the
 * account name for stored credentials, and how paths are joined to a root. The first three are
 * tables of AddressCase rows: a test runs one function on the base address and compares the result
 * as text, so a stray slash or port fails the row. The tables also fix a difference between the
 * functions: the endpoint goes by how the path text ends, while the root removes whole path
 * components. The last two tests cover joining and the range of HTTP statuses that count as
 * success.
 */
#include "backend/ServiceRules.h"
#include "backend/TarnwickAuthStore.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

// One row shape serves three suites, and expected holds whatever the function of that suite has to
// return for base.
struct AddressCase {
    const char* name;
    const char* base;
    const char* expected;
};

class ResponsesEndpointTest : public ::testing::TestWithParam<AddressCase> { };

// The suffix is compared as text, not by component: "/myresponses" comes back unchanged and
// "/apiv1" gains only "/responses". A path with neither ending gains "/v1/responses". A trailing
// slash must not be doubled, so "/api/v1/" gives "/api/v1/responses".
TEST_P(ResponsesEndpointTest, FollowsThePathSuffix)
{
    const QUrl base(QString::fromUtf8(GetParam().base));
    EXPECT_EQ(responsesEndpoint(base).toString(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Addresses, ResponsesEndpointTest,
    ::testing::Values(AddressCase {"noPath", "http://127.0.0.1:8787", "http://127.0.0.1:8787/v1/responses"},
        AddressCase {"rootPath", "http://127.0.0.1:8787/", "http://127.0.0.1:8787/v1/responses"},
        AddressCase {"v1WithASlash", "https://api.example.com/api/v1/", "https://api.example.com/api/v1/responses"},
        AddressCase {"v1", "https://api.example.com/api/v1", "https://api.example.com/api/v1/responses"},
        AddressCase {"responses", "https://api.example.com/api/responses", "https://api.example.com/api/responses"},
        AddressCase {
            "textEndingInResponses", "https://api.example.com/myresponses", "https://api.example.com/myresponses"},
        AddressCase {"textEndingInV1", "https://api.example.com/apiv1", "https://api.example.com/apiv1/responses"},
        AddressCase {"otherPath", "https://api.example.com/api", "https://api.example.com/api/v1/responses"}),
    test::CaseName());

class ServiceRootTest : public ::testing::TestWithParam<AddressCase> { };

// Only whole components at the end are removed, "responses" first and then "v1":
// "/api/v1/responses" becomes "/api/", keeping the slash. "/api/myresponses" and "/v1/api" stay as
// they are, because the last component does not match.
TEST_P(ServiceRootTest, DropsResponsesThenV1)
{
    const QUrl base(QString::fromUtf8(GetParam().base));
    EXPECT_EQ(serviceRoot(base).toString(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Addresses, ServiceRootTest,
    ::testing::Values(AddressCase {"noPath", "http://127.0.0.1:8787", "http://127.0.0.1:8787"},
        AddressCase {"v1Responses", "https://api.example.com/api/v1/responses", "https://api.example.com/api/"},
        AddressCase {"v1WithASlash", "https://api.example.com/api/v1/", "https://api.example.com/api/"},
        AddressCase {"v1Only", "https://api.example.com/v1", "https://api.example.com/"},
        AddressCase {"responsesOnly", "https://api.example.com/responses", "https://api.example.com/"},
        AddressCase {"componentEndingInResponses", "https://api.example.com/api/myresponses",
            "https://api.example.com/api/myresponses"},
        AddressCase {"v1NotLast", "https://api.example.com/v1/api", "https://api.example.com/v1/api"}),
    test::CaseName());

// Credentials are stored per service root under this name.
class KeychainAccountTest : public ::testing::TestWithParam<AddressCase> { };

TEST_P(KeychainAccountTest, NamesTheServiceRootAlone)
{
    EXPECT_EQ(TarnwickAuthStore::keychainAccount(QUrl(QString::fromUtf8(GetParam().base))),
        QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Addresses, KeychainAccountTest,
    ::testing::Values(AddressCase {"bare", "https://api.example.com", "https://api.example.com"},
        AddressCase {"responses", "https://api.example.com/v1/responses", "https://api.example.com"},
        AddressCase {"defaultPort", "HTTPS://API.example.com:443/v1/", "https://api.example.com"},
        AddressCase {"otherPort", "https://api.example.com:8443/v1", "https://api.example.com:8443"},
        AddressCase {"belowAFolder", "https://example.com/api/v1", "https://example.com/api"},
        AddressCase {"userQueryFragment", "https://me@example.com/v1?x=1#f", "https://example.com"},
        AddressCase {"loopback", "http://127.0.0.1:8787/", "http://127.0.0.1:8787"},
        AddressCase {"plainHTTP", "http://api.example.com", "http://api.example.com"}),
    test::CaseName());

// The root may end in a slash or have no path at all, and exactly one slash must join it to the
// added part. Slashes inside the added part remain separators and are not escaped.
TEST(ServiceRules, AppendsPathsComponentByComponent)
{
    const QUrl root(QStringLiteral("https://api.example.com/api/"));
    EXPECT_EQ(appendingPathComponents(root, QStringLiteral("auth/anonymous")).toString(),
        QStringLiteral("https://api.example.com/api/auth/anonymous"));
    EXPECT_EQ(appendingPathComponents(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("me")).toString(),
        QStringLiteral("http://127.0.0.1:9/me"));
    EXPECT_EQ(appendingPathComponents(root, QStringLiteral("auth/login-challenge/") + QStringLiteral("abc")).toString(),
        QStringLiteral("https://api.example.com/api/auth/login-challenge/abc"));
}

// Both edges of the range are tested from inside and outside. The negative value shows that a
// number which is no HTTP status counts as failure.
TEST(ServiceRules, SuccessIsTwoHundredToTwoNinetyNine)
{
    EXPECT_FALSE(isSuccessStatus(199));
    EXPECT_TRUE(isSuccessStatus(200));
    EXPECT_TRUE(isSuccessStatus(299));
    EXPECT_FALSE(isSuccessStatus(300));
    EXPECT_FALSE(isSuccessStatus(402));
    EXPECT_FALSE(isSuccessStatus(-1));
}

} // namespace
} // namespace tarnwick
