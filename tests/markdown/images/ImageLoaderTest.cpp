/*
 * Exercises image loading end to end against an in-process HTTP server, then checks the pixel
 * limit and the address rule on their own. The loading tests register routes on a fake backend,
 * build a loader with an explicit policy, and wait through one shared helper until the URL's state
 * settles. What counts is the final state, the decoded size and, where caching or cookies matter,
 * the requests the server recorded. Routes must be registered before the load that uses them.
 * Refusals and addresses are tables of cases, so a new rule usually needs just a new row.
 */
#include "MarkdownTestSupport.h"
#include "support/CaseName.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

#include "markdown/images/ImageDecoding.h"
#include "markdown/images/ImageLoader.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::FakeBackend;

// Answers GET `path` with a PNG of that size.
void servePNG(FakeBackend& server, const QByteArray& path, int width, int height)
{
    server.on("GET", path, FakeBackend::respond(200, test::pngImage(width, height, Qt::red), "image/png"));
}

// Starts the load and spins until the URL leaves the loading state, so callers get a settled
// result, whether ready or failed. A load refused at once ends the wait on its first check.
ImageLoader::Result load(ImageLoader& loader, const QUrl& url)
{
    loader.load(url);
    test::spinUntil([&] { return loader.result(url).state != ImageLoader::State::loading; });
    return loader.result(url);
}

bool allowLoopback(const QHostAddress& address)
{
    return address.isLoopback();
}

// The public-address rule refuses loopback, where the fake server is reached, so tests that need a
// successful load swap in this predicate. The second value admits plain http: with false, the same
// image is expected to fail.
const ImagePolicy loopbackOverHTTP {allowLoopback, true};

TEST(ImageLoaderTest, LoadsAnAllowedImageOnceWhenAsked)
{
    FakeBackend server;
    servePNG(server, "/a.png", 8, 4);
    ImageLoader loader(loopbackOverHTTP);
    // Asking for a result must not start a load by itself.
    EXPECT_EQ(loader.result(server.url("/a.png")).state, ImageLoader::State::notAsked);
    const ImageLoader::Result result = load(loader, server.url("/a.png"));
    ASSERT_EQ(result.state, ImageLoader::State::ready);
    EXPECT_EQ(result.image.size(), QSize(8, 4));
    // No wait follows this second call: the state has to be ready still, and the request count of
    // one shows that the stored image was reused.
    loader.load(server.url("/a.png"));
    EXPECT_EQ(loader.result(server.url("/a.png")).state, ImageLoader::State::ready);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(ImageLoaderTest, KeepsNoCookiesBetweenRequests)
{
    FakeBackend server;
    // The response head is spelled out to carry a cookie. Its path of "/" makes it apply to /b.png
    // too, so a loader that kept cookies would send it with the second request.
    server.on("GET", "/a.png",
        {FakeBackend::Head {200, {{"Content-Type", "image/png"}, {"Set-Cookie", "tracker=1; Path=/"}}},
            FakeBackend::Body {test::pngImage(8, 4, Qt::red)}});
    servePNG(server, "/b.png", 8, 4);
    ImageLoader loader(loopbackOverHTTP);
    ASSERT_EQ(load(loader, server.url("/a.png")).state, ImageLoader::State::ready);
    ASSERT_EQ(load(loader, server.url("/b.png")).state, ImageLoader::State::ready);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests()[1].header("Cookie").isNull());
}

TEST(ImageLoaderTest, LargeImagesAreDecodedScaledDown)
{
    FakeBackend server;
    // Twice the permitted width halves both sides: the height of 8 becomes 4, which shows that the
    // proportions are kept.
    servePNG(server, "/wide.png", ImageLoader::maximumSide * 2, 8);
    ImageLoader loader(loopbackOverHTTP);
    const ImageLoader::Result result = load(loader, server.url("/wide.png"));
    ASSERT_EQ(result.state, ImageLoader::State::ready);
    EXPECT_EQ(result.image.size(), QSize(ImageLoader::maximumSide, 4));
}

// The pixel limit holds as the loader's: an image of exactly the most pixels decodes, one more does not.
TEST(ImageLoaderTest, DecodesAnImageOfExactlyTheMostPixels)
{
    // 8 by 5 is 40 pixels, so a limit of 40 is met exactly and 39 is exceeded by one.
    const QByteArray png = test::pngImage(8, 5, Qt::red);
    EXPECT_EQ(decodedImage(png, 40, ImageLoader::maximumSide).size(), QSize(8, 5));
    EXPECT_TRUE(decodedImage(png, 39, ImageLoader::maximumSide).isNull());
}

struct RefusedCase {
    const char* name;
    const char* path; // served path, or a whole URL when it has a scheme
    ImagePolicy policy;
};

using test::PrintTo;

class RefusedImageTest : public testing::TestWithParam<RefusedCase> { };

TEST_P(RefusedImageTest, FailsWithoutShowingAnything)
{
    FakeBackend server;
    // A valid image serves as the body of the oversized and the 404 responses, so their refusal
    // can't be put down to undecodable data.
    const QByteArray png = test::pngImage(8, 4, Qt::red);
    servePNG(server, "/a.png", 8, 4);
    // Announces more than the limit; the body that follows is small.
    server.on("GET", "/huge.png",
        {FakeBackend::Head {200, {{"Content-Length", QByteArray::number(ImageLoader::maximumBytes + 1)}}},
            FakeBackend::Body {png}});
    server.on("GET", "/text", FakeBackend::respond(200, "not an image", "text/plain"));
    server.on("GET", "/missing.png", FakeBackend::respond(404, png, "image/png"));
    server.on("GET", "/to-private", {FakeBackend::Head {302, {{"Location", "http://10.0.0.1/a.png"}}}});
    const QByteArray path = GetParam().path;
    const QUrl url = path.contains(':') ? QUrl::fromEncoded(path) : server.url(path);
    ImageLoader loader(GetParam().policy);
    EXPECT_EQ(load(loader, url).state, ImageLoader::State::failed);
}

INSTANTIATE_TEST_SUITE_P(Images, RefusedImageTest,
    testing::Values(RefusedCase {"loopback by default", "/a.png", {isPublicImageAddress, true}},
        RefusedCase {"plain http", "/a.png", {allowLoopback, false}},
        RefusedCase {"over 20 MB", "/huge.png", loopbackOverHTTP},
        RefusedCase {"not an image", "/text", loopbackOverHTTP},
        RefusedCase {"error status", "/missing.png", loopbackOverHTTP},
        RefusedCase {"redirect to a private host", "/to-private", loopbackOverHTTP},
        RefusedCase {"local file", "file:///etc/hostname", loopbackOverHTTP},
        RefusedCase {"other scheme", "ftp://127.0.0.1/a.png", loopbackOverHTTP}),
    test::CaseName());

struct AddressCase {
    const char* name;
    const char* address;
    bool isPublic;
};

class ImageAddressTest : public testing::TestWithParam<AddressCase> { };

TEST_P(ImageAddressTest, OnlyPublicAddressesAreAllowed)
{
    EXPECT_EQ(isPublicImageAddress(QHostAddress(QString::fromUtf8(GetParam().address))), GetParam().isPublic);
}

INSTANTIATE_TEST_SUITE_P(Addresses, ImageAddressTest,
    testing::Values(AddressCase {"93.184.216.34", "93.184.216.34", true},
        AddressCase {"2606:2800:220:1::1", "2606:2800:220:1::1", true}, AddressCase {"127.0.0.1", "127.0.0.1", false},
        AddressCase {"::1", "::1", false}, AddressCase {"169.254.1.1", "169.254.1.1", false},
        AddressCase {"fe80::1", "fe80::1", false}, AddressCase {"10.1.2.3", "10.1.2.3", false},
        AddressCase {"172.20.0.1", "172.20.0.1", false}, AddressCase {"192.168.1.1", "192.168.1.1", false},
        AddressCase {"100.64.0.1", "100.64.0.1", false}, AddressCase {"fd00::1", "fd00::1", false},
        AddressCase {"::ffff:127.0.0.1", "::ffff:127.0.0.1", false}, AddressCase {"0.0.0.0", "0.0.0.0", false},
        AddressCase {"224.0.0.1", "224.0.0.1", false}, AddressCase {"IPv4-compatible loopback", "::127.0.0.1", false},
        AddressCase {"IPv4-compatible private", "::10.0.0.1", false},
        AddressCase {"NAT64 of loopback", "64:ff9b::7f00:1", false},
        AddressCase {"NAT64 of private", "64:ff9b::c0a8:101", false},
        AddressCase {"NAT64 of public", "64:ff9b::5db8:d822", true},
        AddressCase {"local NAT64", "64:ff9b:1::5db8:d822", false},
        AddressCase {"6to4 of loopback", "2002:7f00:1::1", false},
        AddressCase {"6to4 of private", "2002:a00:1::1", false},
        AddressCase {"6to4 of public", "2002:5db8:d822::1", true},
        AddressCase {"IPv6 documentation", "2001:db8::1", false}),
    test::CaseName());

} // namespace
} // namespace tarnwick
