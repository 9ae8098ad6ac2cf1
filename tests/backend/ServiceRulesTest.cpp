#include "backend/ServiceRules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tarnwick {
namespace {

struct AddressCase {
    const char* base;
    const char* expected;
};

void PrintTo(const AddressCase& row, std::ostream* out)
{
    *out << row.base;
}

class ResponsesEndpointTest : public ::testing::TestWithParam<AddressCase> { };

TEST_P(ResponsesEndpointTest, FollowsThePathSuffix)
{
    const QUrl base(QString::fromUtf8(GetParam().base));
    EXPECT_EQ(responsesEndpoint(base).toString(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Addresses, ResponsesEndpointTest,
    ::testing::Values(AddressCase {"http://127.0.0.1:8787", "http://127.0.0.1:8787/v1/responses"},
        AddressCase {"http://127.0.0.1:8787/", "http://127.0.0.1:8787/v1/responses"},
        AddressCase {"https://api.example.com/api/v1/", "https://api.example.com/api/v1/responses"},
        AddressCase {"https://api.example.com/api/v1", "https://api.example.com/api/v1/responses"},
        AddressCase {"https://api.example.com/api/responses", "https://api.example.com/api/responses"},
        AddressCase {"https://api.example.com/myresponses", "https://api.example.com/myresponses"},
        AddressCase {"https://api.example.com/apiv1", "https://api.example.com/apiv1/responses"},
        AddressCase {"https://api.example.com/api", "https://api.example.com/api/v1/responses"}));

class ServiceRootTest : public ::testing::TestWithParam<AddressCase> { };

TEST_P(ServiceRootTest, DropsResponsesThenV1)
{
    const QUrl base(QString::fromUtf8(GetParam().base));
    EXPECT_EQ(serviceRoot(base).toString(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Addresses, ServiceRootTest,
    ::testing::Values(AddressCase {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
        AddressCase {"https://api.example.com/api/v1/responses", "https://api.example.com/api/"},
        AddressCase {"https://api.example.com/api/v1/", "https://api.example.com/api/"},
        AddressCase {"https://api.example.com/v1", "https://api.example.com/"},
        AddressCase {"https://api.example.com/responses", "https://api.example.com/"},
        AddressCase {"https://api.example.com/api/myresponses", "https://api.example.com/api/myresponses"},
        AddressCase {"https://api.example.com/v1/api", "https://api.example.com/v1/api"}));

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
