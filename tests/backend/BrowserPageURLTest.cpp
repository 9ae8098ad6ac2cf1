/*
 * Checks which addresses a backend may have opened in the browser, trying each one against a
 * loopback backend and a remote backend.
 */
#include "backend/BrowserPageURL.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

// accepted is the expectation for the loopback backend; the remote one is derived from it.
struct PageCase {
    const char* name;
    const char* text;
    bool accepted;
};

class BrowserPageURL : public ::testing::TestWithParam<PageCase> { };

const QUrl loopbackBackend(QStringLiteral("http://127.0.0.1:8787"));
const QUrl remoteBackend(QStringLiteral("https://api.example.com/v1"));

TEST_P(BrowserPageURL, OnlyHTTPSOrLoopbackHTTPOfALoopbackBackendReachesTheBrowser)
{
    EXPECT_EQ(browserPageURL(QString::fromUtf8(GetParam().text), loopbackBackend).has_value(), GetParam().accepted);
    const bool https = QString::fromUtf8(GetParam().text).startsWith(QStringLiteral("https:"), Qt::CaseInsensitive);
    EXPECT_EQ(
        browserPageURL(QString::fromUtf8(GetParam().text), remoteBackend).has_value(), GetParam().accepted && https)
        << "a remote backend may not send the browser to a page on this computer";
}

INSTANTIATE_TEST_SUITE_P(Addresses, BrowserPageURL,
    ::testing::Values(PageCase {"https", "https://accounts.example.com/login?c=1", true},
        PageCase {"schemeInCapitals", "HTTPS://example.com/", true},
        PageCase {"loopbackHTTP", "http://127.0.0.1:8787/login", true},
        PageCase {"otherLoopbackAddress", "http://127.5.0.1/x", true},
        PageCase {"localhost", "http://localhost:3000/login", true},
        PageCase {"loopbackIPv6", "http://[::1]:3000/login", true},
        PageCase {"remoteHTTP", "http://example.com/login", false},
        PageCase {"privateHTTP", "http://10.0.0.1/login", false}, PageCase {"file", "file:///etc/passwd", false},
        PageCase {"javascript", "javascript:alert(1)", false}, PageCase {"mailto", "mailto:someone@example.com", false},
        PageCase {"ftp", "ftp://example.com/x", false}, PageCase {"customScheme", "tarnwick://callback", false},
        PageCase {"noHost", "https:///no-host", false}, PageCase {"relative", "/relative/path", false},
        PageCase {"empty", "", false}, PageCase {"notAURL", "not a url at all", false}),
    test::CaseName());

} // namespace
} // namespace tarnwick
