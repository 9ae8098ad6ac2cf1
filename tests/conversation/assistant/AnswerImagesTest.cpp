/*
 * Follows an image in an answer from its placeholder, through a click, to the picture or its
 * alternative text. A fake server records the requests, a wrapped decoder notes the thread of each
 * decode, and an inotify watch reports access to a local file that an SVG points at. The tests
 * that load images first give the view time to make a request unasked, then click and wait for it
 * to settle. The others only render, and check which addresses get a placeholder, how wide it is,
 * its tooltip and its link.
 */
#include "DocumentInspection.h"
#include "MarkdownTestSupport.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"
#include "support/WidgetPictures.h"

#include "conversation/assistant/AssistantMarkdownContentView.h"
#include "markdown/document/ImageLoadLink.h"
#include "markdown/document/ImagePlaceholder.h"
#include "markdown/document/MarkdownDocumentProperties.h"
#include "markdown/images/ImageDecoding.h"
#include "markdown/images/ImageLoader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QToolTip>

#include <gtest/gtest.h>

#include <mutex>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::FakeBackend;

// The middle of a placeholder in the view's viewport.
QPoint placeholderCentre(AssistantMarkdownContentView& view, std::size_t index)
{
    // Each entry pairs a text position with the image format found there. An index past the last
    // placeholder throws from at() instead of clicking somewhere else.
    const auto [position, format] = test::placeholders(*view.document()).at(index);
    QTextCursor cursor(view.document());
    cursor.setPosition(position);
    // The cursor stands before the placeholder, so its rectangle gives the left edge and the
    // line's vertical middle. Half the format's width leads to the centre: left 10 and width 200
    // give x = 110. cursorRect already answers in viewport coordinates, which the mouse click
    // needs.
    const QRect before = view.cursorRect(cursor);
    return {before.left() + static_cast<int>(format.width() / 2), before.center().y()};
}

void clickPlaceholder(AssistantMarkdownContentView& view, std::size_t index)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, placeholderCentre(view, index));
}

// Nothing waits for a click or a load any more.
void settle(AssistantMarkdownContentView& view)
{
    test::spinUntil(
        [&] { return test::placeholders(*view.document()).empty() && !view.awaitsResources(); }, test::mathLiveness);
}

// Every request a wrongly eager view would make has had time to reach the server.
void letRequestsArrive(AssistantMarkdownContentView& view)
{
    test::spinUntil([&] { return !view.awaitsResources() && !view.rendersMore(); });
    // A request that must not happen gives no signal to wait for, so a fixed time has to pass
    // before its absence means anything.
    QTest::qWait(100);
}

// The threads the loader decoded on.
struct DecodingThreads {
    // Guards the vector, which the loader's decoding thread fills and the test's thread reads.
    std::mutex mutex;
    std::vector<QThread*> threads;
};

MarkdownServices servicesRecordingDecodes(const std::shared_ptr<DecodingThreads>& decodes)
{
    MarkdownServices services = test::markdownTestServices();
    // The lambda holds its own share of the record, so the record lives as long as the loader can
    // still decode, even after the test has dropped its pointer.
    services.images = std::make_shared<ImageLoader>(test::loopbackImages(), [decodes](const QByteArray& data) {
        {
            // The inner scope frees the lock before decoding starts; a slow decode holds up
            // neither another one nor the test reading the record.
            const std::lock_guard lock(decodes->mutex);
            decodes->threads.push_back(QThread::currentThread());
        }
        return decodedImage(data, ImageLoader::maximumPixels, ImageLoader::maximumSide);
    });
    return services;
}

// Reports whether anything opened or read a file.
class FileWatch {
public:
    // Non-blocking, so that touched() returns at once when there are no events instead of hanging
    // in read().
    explicit FileWatch(const QString& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~FileWatch() { close(m_fd); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    bool touched() const
    {
        char events[4096];
        // With no events queued, read() fails and returns -1, which counts as untouched. Events
        // are used up by reading: a second call reports only what happened since the first.
        return read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
};

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    // QImage leaves the pixels of a new image uninitialised; filling them makes the encoded bytes
    // the same in every run.
    image.fill(0);
    return image;
}

// The smallest GIF: one transparent pixel (Qt writes no GIF).
const QByteArray onePixelGIF = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");

struct ImageCase {
    const char* name;
    // A function rather than finished bytes: the SVG needs the path of a file that exists only
    // while the test runs, and the large bodies are built only for their own row.
    std::function<QByteArray(const QString& localFile)> body;
    // What the server claims, not what decides: a PNG sent as text/plain is still expected to show
    // at 16 x 16.
    QByteArray contentType;
    QSize shownSize; // empty: the alternative text shows
};
using test::PrintTo;

// Rows with an empty size are refused and fall back to the alternative text. The 10,000 x 10,000
// image uses one bit a pixel, about 12.5 MB in memory instead of 400 MB at 32 bits, and compresses
// to a small body, so it is its dimensions that count and not its bytes.
const ImageCase imageCases[] = {
    {"png", [](const QString&) { return test::pngImage(40, 20, Qt::darkCyan); }, "image/png", {40, 20}},
    {"jpeg", [](const QString&) { return encoded(filled(30, 20, QImage::Format_RGB32), "JPEG"); }, "image/jpeg",
        {30, 20}},
    {"gif", [](const QString&) { return onePixelGIF; }, "image/gif", {1, 1}},
    {"webp", [](const QString&) { return encoded(filled(24, 12, QImage::Format_RGB32), "WEBP"); }, "image/webp",
        {24, 12}},
    {"png named as text", [](const QString&) { return test::pngImage(16, 16, Qt::red); }, "text/plain", {16, 16}},
    {"svg with a local href",
        [](const QString& localFile) {
            return uR"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                   uR"(width="40" height="40"><image xlink:href="%1" width="40" height="40"/></svg>)"_s.arg(localFile)
                       .toUtf8();
        },
        "image/svg+xml", {}},
    {"10000 x 10000 png", [](const QString&) { return encoded(filled(10'000, 10'000, QImage::Format_Mono), "PNG"); },
        "image/png", {}},
    {"png of exactly 20 MB",
        [](const QString&) {
            QByteArray png = test::pngImage(40, 20, Qt::darkCyan);
            // Zero bytes after the end of the PNG bring the body to exactly the loader's limit.
            // The picture must still show, so the limit itself is allowed.
            png.resize(ImageLoader::maximumBytes, '\0');
            return png;
        },
        "image/png", {40, 20}},
    {"html", [](const QString&) { return QByteArray("<html><body>hello</body></html>"); }, "text/html", {}},
};

using AnswerImageTest = testing::TestWithParam<ImageCase>;

TEST_P(AnswerImageTest, LoadsOnClickOnlyAndDecodesSafeFormatsOffTheGUIThread)
{
    const ImageCase& row = GetParam();
    QTemporaryDir directory;
    const QString localFile = directory.filePath(u"local.png"_s);
    QFile local(localFile);
    ASSERT_TRUE(local.open(QIODevice::WriteOnly) && local.write(test::pngImage(40, 40, Qt::red)) > 0);
    local.close();
    // Starts after the file is written and closed; otherwise the test's own opening of it would
    // count as a touch.
    const FileWatch watch(localFile);
    FakeBackend server;
    server.on("GET", "/image", FakeBackend::respond(200, row.body(localFile), row.contentType));
    const auto decodes = std::make_shared<DecodingThreads>();
    AssistantMarkdownContentView view(servicesRecordingDecodes(decodes));
    view.resize(480, 10);
    view.show();
    const QUrl url = server.url("/image");
    view.update(u"Before\n\n![the alternative text](%1)\n\nAfter"_s.arg(url.toString()), 13);

    ASSERT_EQ(test::placeholders(*view.document()).size(), 1u);
    EXPECT_EQ(test::placeholders(*view.document()).front().second.toolTip(), url.toString());
    // Comes before the click, so that any request seen here was made without one.
    letRequestsArrive(view);
    EXPECT_TRUE(server.requests().isEmpty()) << "loaded without a click";

    clickPlaceholder(view, 0);
    settle(view);
    EXPECT_EQ(server.requests().size(), 1);
    const QList<QTextImageFormat> shown = test::imageFormats(*view.document(), false);
    // Both outcomes leave no placeholder behind, which is why settle() serves for refused images
    // too.
    if (row.shownSize.isEmpty()) {
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(test::shownText(*view.document()), u"Before\nthe alternative text\nAfter"_s);
    } else {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(QSizeF(shown.front().width(), shown.front().height()), QSizeF(row.shownSize));
    }
    EXPECT_FALSE(watch.touched()) << "read a local file";
    const std::lock_guard lock(decodes->mutex);
    // One decode for every row, refused ones included: a refused body still reaches the decoder,
    // and must do so away from the GUI thread.
    ASSERT_EQ(decodes->threads.size(), 1u);
    EXPECT_NE(decodes->threads.front(), QThread::currentThread()) << "decoded on the GUI thread";
}

INSTANTIATE_TEST_SUITE_P(Images, AnswerImageTest, testing::ValuesIn(imageCases), test::CaseName {});

// The loader's cache holds less than the three images: the answer keeps those it shows.
TEST(AnswerImagesTest, ThreeLargeImagesSettleWithThreeRequests)
{
    FakeBackend server;
    // 12 million pixels, so 48 MB at four bytes a pixel and 144 MB for all three.
    const QByteArray large = test::pngImage(4000, 3000, Qt::darkGreen);
    for (const QByteArray path : {"/1.png", "/2.png", "/3.png"})
        server.on("GET", path, FakeBackend::respond(200, large, "image/png"));
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(480, 10);
    view.show();
    view.update(u"![one](%1)\n\n![two](%2)\n\n![three](%3)"_s.arg(
                    server.url("/1.png").toString(), server.url("/2.png").toString(), server.url("/3.png").toString()),
        13);
    ASSERT_EQ(test::placeholders(*view.document()).size(), 3u);
    letRequestsArrive(view);
    EXPECT_TRUE(server.requests().isEmpty());
    for (int clicked = 0; clicked < 3; ++clicked) {
        // Index 0 each time: a loaded image is no longer a placeholder, so the next one moves to
        // the front. The wait below makes sure of that before the next click.
        clickPlaceholder(view, 0);
        test::spinUntil(
            [&] { return test::imageFormats(*view.document(), false).size() == clicked + 1; }, test::mathLiveness);
    }
    settle(view);
    // Renderings that ask for every image again: another font size, a new text around them.
    view.update(view.rawText(), 14);
    view.update(view.rawText() + u"\n\nMore text."_s, 14);
    letRequestsArrive(view);
    EXPECT_EQ(test::imageFormats(*view.document(), false).size(), 3);
    // Still one request an image after both new renderings, so the pictures came from what the
    // view had kept.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST(AnswerImagesTest, OnlyTheFirstSixteenImagesOfAnAnswerMayLoad)
{
    QString answer;
    // One image more than may load. They are numbered from 0, so with a limit of 16 the last is
    // picture 16, and it shows its alternative text.
    for (int i = 0; i < ServiceResources::maximumImages + 1; ++i)
        answer += u"![picture %1](https://example.com/%1.png)\n\n"_s.arg(i);
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(480, 10);
    view.update(answer, 13);
    EXPECT_EQ(test::placeholders(*view.document()).size(), std::size_t(ServiceResources::maximumImages));
    EXPECT_TRUE(test::shownText(*view.document()).trimmed().endsWith(u"picture 16"_s));
}

TEST(AnswerImagesTest, OnlyWebImagesOfferToLoad)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(480, 10);
    // A local file, an address without a scheme and an FTP address: each is replaced by its
    // alternative text straight away, with no placeholder to click.
    view.update(u"![a file](file:///etc/hostname) ![relative](picture.png) ![ftp](ftp://example.com/a.png)"_s, 13);
    EXPECT_TRUE(test::placeholders(*view.document()).empty());
    EXPECT_EQ(test::shownText(*view.document()), u"a file relative ftp"_s);
}

TEST(AnswerImagesTest, PlaceholderTooltipIsTheImageAddress)
{
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(480, 10);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.update(u"Text ![a chart](https://images.example.com/chart.png?size=large) text"_s, 13);
    const QPoint centre = placeholderCentre(view, 0);
    // A tooltip event made by hand stands in for a resting mouse. It carries the position twice,
    // in the viewport for finding the placeholder and on the screen for placing the tip.
    QHelpEvent help(QEvent::ToolTip, centre, view.viewport()->mapToGlobal(centre));
    QCoreApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), u"https://images.example.com/chart.png?size=large"_s);
    // The tooltip belongs to the whole application and would otherwise outlast this view.
    QToolTip::hideText();
}

TEST(AnswerImagesTest, ALoadLinkCarriesItsImageExactly)
{
    // The addresses hold what a round trip could alter: an encoded space, slash and percent sign,
    // a fragment, a user name with a port, and letters outside ASCII. The last literal is split
    // because a hex escape takes in every hex digit after it, and the c of the next part is one.
    for (const char* address : {"https://example.com/a.png", "https://example.com/a%20b.png?size=1&x=%2F#part",
             "https://user@example.com:8443/path/%25/x.png",
             "https://b\xc3\xbc"
             "cher.example/\xe5\x9b\xbe.png"}) {
        const QUrl image(QString::fromUtf8(address));
        // The view gets the link back from its text, as a click hands it over.
        const QUrl link(imageLoadLink(image).toString(QUrl::FullyEncoded));
        EXPECT_TRUE(isImageLoadLink(link.toString()));
        EXPECT_EQ(imageToLoad(link), image) << address;
    }
    // An ordinary web address is not a load link, so it yields no image.
    EXPECT_EQ(imageToLoad(QUrl(u"https://example.com/a.png"_s)), std::nullopt);
}

// A message row fills its answer view before the layout gives the view its width; the placeholder
// must name the host it would contact from that first rendering on.
TEST(AnswerImagesTest, ThePlaceholderShowsItsHostFromTheFirstRendering)
{
    const QString answer = u"See ![chart](https://images.example.com/chart.png) here."_s;
    AssistantMarkdownContentView laidOut(test::markdownTestServices());
    laidOut.resize(480, 10);
    laidOut.update(answer, 13);
    ASSERT_EQ(test::placeholders(*laidOut.document()).size(), 1u);
    // The width of a placeholder rendered at the final view width, as the measure for the one
    // rendered too early.
    const qreal withHost = test::placeholders(*laidOut.document()).front().second.width();

    QWidget row;
    // The row is the parent and deletes the view.
    auto* view = new AssistantMarkdownContentView(test::markdownTestServices(), &row);
    // Rendered before the view has been given its width; the resize follows only afterwards.
    view->update(answer, 13);
    row.resize(480, 200);
    view->resize(480, 10);
    ASSERT_EQ(test::placeholders(*view->document()).size(), 1u);
    EXPECT_EQ(test::placeholders(*view->document()).front().second.width(), withHost);
}

TEST(AnswerImagesTest, APlaceholderTooNarrowForItsHostStillShowsOne)
{
    const MarkdownStyle style = test::documentStyle();
    const int withoutHost = imagePlaceholder(QString(), ImageStandIn::loadOffer, style, 0, 1).width();
    const int narrow = imagePlaceholder(u"images.example.com"_s, ImageStandIn::loadOffer, style, 60, 1).width();
    // The host must add at least six times the font's pixel size to the width of a placeholder
    // without one, which would be 78 pixels for a 13-pixel font.
    EXPECT_GE(narrow - withoutHost, 6 * style.font.pixelSize()) << "the host shrank away";
}

class PlaceholderPictureTest : public testing::TestWithParam<::test::Theme> {
protected:
    // The theme outlives a single test. GoogleTest runs TearDown even after a failed ASSERT, so
    // the dark case cannot leak into later tests.
    void TearDown() override { ::test::applyTheme(::test::Theme::light); }
};

TEST_P(PlaceholderPictureTest, ShowsTheHostAndLoadImage)
{
    ::test::applyTheme(GetParam());
    AssistantMarkdownContentView view(test::markdownTestServices());
    view.resize(420, 10);
    view.update(u"A diagram of the pipeline:\n\n![pipeline](https://diagrams.example.com/pipeline.png)\n\n"
                u"And inline ![icon](https://a-very-long-host-name.images.example-cdn.com/x.png) in text."_s,
        13);
    ASSERT_EQ(test::placeholders(*view.document()).size(), 2u);
    ::test::saveWidgetPicture(view);
}

INSTANTIATE_TEST_SUITE_P(Themes, PlaceholderPictureTest, testing::Values(::test::Theme::light, ::test::Theme::dark),
    [](const testing::TestParamInfo<::test::Theme>& theme) {
        // GoogleTest builds the test's name from this text, which may hold only letters, digits
        // and underscores.
        return theme.param == ::test::Theme::light ? std::string("light") : std::string("dark");
    });

} // namespace
} // namespace tarnwick
