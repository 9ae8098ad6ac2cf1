#include "backend/BrowserPageURL.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(BrowserPageURL, OnlyHTTPSOrLoopbackHTTPReachesTheBrowser)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://accounts.example.com/login?c=1", true},
        {"HTTPS://example.com/", true},
        {"http://127.0.0.1:8787/login", true},
        {"http://127.5.0.1/x", true},
        {"http://localhost:3000/login", true},
        {"http://[::1]:3000/login", true},
        {"http://example.com/login", false},
        {"http://10.0.0.1/login", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/x", false},
        {"tarnwick://callback", false},
        {"https:///no-host", false},
        {"/relative/path", false},
        {"", false},
        {"not a url at all", false},
    };
    for (const auto& [text, accepted] : cases)
        EXPECT_EQ(browserPageURL(QString::fromUtf8(text)).has_value(), accepted) << text;
}

} // namespace
} // namespace tarnwick
