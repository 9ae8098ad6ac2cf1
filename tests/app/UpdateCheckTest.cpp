// The update check against a loopback server with a throw-away key pair.
#include "app/update/UpdateCheck.h"
#include "app/UpdateSigning.h"
#include "app/update/AppUpdateController.h"
#include "app/update/Ed25519Signature.h"
#include "app/update/UpdateCheckMessage.h"
#include "app/update/UpdateConfiguration.h"
#include "app/update/UpdateFeed.h"
#include "support/CaseName.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/WidgetPictures.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

using test::FakeBackend;
using test::UpdateSigningKey;

// These exact bytes are both signed and served. Their version is newer than the 0.1.0 most checks
// here pass as installed.
const QByteArray feed = R"({"version":"1.4.0","download_page":"https://tarnwick.example/download"})";

TEST(Ed25519Signature, AcceptsOnlyTheKeysOwnSignatureOfTheExactBytes)
{
    const UpdateSigningKey key;
    const UpdateSigningKey otherKey;
    const QByteArray signature = key.sign(feed);
    EXPECT_TRUE(isValidEd25519Signature(key.publicKey(), feed, signature));
    EXPECT_FALSE(isValidEd25519Signature(otherKey.publicKey(), feed, signature));
    // A space after the object leaves the JSON's meaning unchanged, yet the signature must fail,
    // because it covers the bytes and not the parsed content.
    EXPECT_FALSE(isValidEd25519Signature(key.publicKey(), feed + ' ', signature));
    QByteArray flipped = signature;
    // Flipping one bit keeps the length at 64, so this refusal comes from the signature's content
    // and not from a length check.
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    EXPECT_FALSE(isValidEd25519Signature(key.publicKey(), feed, flipped));
    // A signature is 64 bytes and a public key 32; one byte less of either must give false.
    EXPECT_FALSE(isValidEd25519Signature(key.publicKey(), feed, signature.left(63)));
    EXPECT_FALSE(isValidEd25519Signature(key.publicKey().left(31), feed, signature));
}

struct FeedCase {
    const char* name;
    QByteArray bytes;
    bool valid;
};

class UpdateFeedTest : public testing::TestWithParam<FeedCase> { };

TEST_P(UpdateFeedTest, Parses)
{
    // Only acceptance is compared here; the parsed version and page are checked by the test of an
    // available update.
    EXPECT_EQ(parseUpdateFeed(GetParam().bytes).has_value(), GetParam().valid);
}

// A feed needs an https page and a version string of numbers and dots alone. In the raw literal,
// \n is a JSON escape, so the parsed version really ends in a line feed and must still be refused.
INSTANTIATE_TEST_SUITE_P(Feeds, UpdateFeedTest,
    testing::Values(FeedCase {"valid", feed, true},
        FeedCase {"twoPartVersion", R"({"version":"2.0","download_page":"https://a.example/"})", true},
        FeedCase {"httpPage", R"({"version":"2.0","download_page":"http://a.example/"})", false},
        FeedCase {"filePage", R"({"version":"2.0","download_page":"file:///etc/passwd"})", false},
        FeedCase {"versionWithSuffix", R"({"version":"2.0-beta","download_page":"https://a.example/"})", false},
        FeedCase {
            "versionWithATrailingLineFeed", R"({"version":"1.2.0\n","download_page":"https://a.example/"})", false},
        FeedCase {"versionWithALeadingSpace", R"({"version":" 1.2.0","download_page":"https://a.example/"})", false},
        FeedCase {"numericVersion", R"({"version":2,"download_page":"https://a.example/"})", false},
        FeedCase {"missingPage", R"({"version":"2.0"})", false}, FeedCase {"notAnObject", "[1]", false},
        FeedCase {"notJSON", "version=2", false}),
    test::CaseName());

struct SourceCase {
    const char* name;
    QString feedURL;
    QString key;
    bool configured;
};

class UpdateSourceTest : public testing::TestWithParam<SourceCase> { };

// Any 32 bytes will do as a key here, since these cases check its form and verify no signature
// with it.
const QString validKey = QString::fromLatin1(QByteArray(32, '\x07').toBase64());

TEST_P(UpdateSourceTest, ConfiguredOnlyWithBothValues)
{
    EXPECT_EQ(configuredUpdateSource(GetParam().feedURL, GetParam().key).has_value(), GetParam().configured);
}

// White space around either value is dropped, so a value of white space alone counts as missing.
// The short key is proper Base64 but decodes to 31 bytes, which shows that the decoded length is
// checked too.
INSTANTIATE_TEST_SUITE_P(Configurations, UpdateSourceTest,
    testing::Values(SourceCase {"both", u"https://updates.example/feed.json"_s, validKey, true},
        SourceCase {"padded", u"  https://updates.example/feed.json\n"_s, u" "_s + validKey + u" "_s, true},
        SourceCase {"none", u""_s, u""_s, false},
        SourceCase {"noKey", u"https://updates.example/feed.json"_s, u""_s, false},
        SourceCase {"noFeed", u""_s, validKey, false}, SourceCase {"whiteSpaceOnly", u" \t"_s, validKey, false},
        SourceCase {"httpFeed", u"http://updates.example/feed.json"_s, validKey, false},
        SourceCase {"shortKey", u"https://updates.example/feed.json"_s,
            QString::fromLatin1(QByteArray(31, 'k').toBase64()), false},
        SourceCase {"keyNotBase64", u"https://updates.example/feed.json"_s, u"not a key!"_s, false}),
    test::CaseName());

TEST(UpdateConfiguration, TheTestBuildHasNoUpdateChecks)
{
    // A null controller is how a build without an update source says that it has no update checks.
    EXPECT_EQ(makeDefaultUpdateController(), nullptr);
}

TEST(UpdateSignatureURL, AddsToThePath)
{
    // The suffix belongs to the path, before the query. Added to the end of the whole URL it would
    // change the channel to "stable.sig" and request the feed itself again.
    EXPECT_EQ(updateSignatureURL(QUrl(QStringLiteral("https://u.example/app/feed.json?channel=stable"))),
        QUrl(QStringLiteral("https://u.example/app/feed.json.sig?channel=stable")));
}

// Each test gets its own server and key pair. The feed and its signature are separate routes, so a
// test can serve a pair that does not match or leave one out.
class UpdateCheckTest : public testing::Test {
protected:
    void serve(const QByteArray& feedBytes, const QByteArray& signatureText)
    {
        backend.on("GET", "/feed.json", FakeBackend::respond(200, feedBytes));
        backend.on("GET", "/feed.json.sig", FakeBackend::respond(200, signatureText, "text/plain"));
    }

    UpdateSource source() const
    {
        // The source is put together directly, without configuredUpdateSource(), which accepts
        // only https feeds.
        return {backend.baseURL().resolved(QUrl(QStringLiteral("/feed.json"))), key.publicKey()};
    }

    UpdateCheckResult check(const QString& installed)
    {
        return test::runTask(checkForUpdates(&network, source(), QVersionNumber::fromString(installed), {}));
    }

    FakeBackend backend;
    UpdateSigningKey key;
    QNetworkAccessManager network;
};

TEST_F(UpdateCheckTest, NewerSignedVersionIsAvailable)
{
    // The line feed after the Base64 text must not spoil the signature.
    serve(feed, key.sign(feed).toBase64() + '\n');
    const UpdateCheckResult result = check(QStringLiteral("0.1.0"));
    ASSERT_TRUE(std::holds_alternative<UpdateAvailable>(result));
    EXPECT_EQ(std::get<UpdateAvailable>(result).version, QStringLiteral("1.4.0"));
    EXPECT_EQ(
        std::get<UpdateAvailable>(result).downloadPage, QUrl(QStringLiteral("https://tarnwick.example/download")));
    // One check makes exactly two requests, the feed first and its signature second.
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(backend.requests()[0].path, QByteArray("/feed.json"));
    EXPECT_EQ(backend.requests()[1].path, QByteArray("/feed.json.sig"));
}

struct VersionCase {
    const char* name;
    QByteArray offered;
    QString installed;
    bool newer;
};

class UpdateVersionTest : public UpdateCheckTest, public testing::WithParamInterface<VersionCase> { };

TEST_P(UpdateVersionTest, OffersOnlyANewerVersion)
{
    // The offered version goes into the text as it stands, and the same bytes are signed and
    // served, so only the version comparison decides the outcome.
    const QByteArray bytes
        = R"({"version":")" + GetParam().offered + R"(","download_page":"https://tarnwick.example/download"})";
    serve(bytes, key.sign(bytes).toBase64());
    const UpdateCheckResult result = check(GetParam().installed);
    if (GetParam().newer) {
        ASSERT_TRUE(std::holds_alternative<UpdateAvailable>(result));
        EXPECT_EQ(std::get<UpdateAvailable>(result).version, QString::fromLatin1(GetParam().offered));
    } else {
        EXPECT_TRUE(std::holds_alternative<UpToDate>(result));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, UpdateVersionTest,
    testing::Values(VersionCase {"newer", "1.4.0", u"0.1.0"_s, true}, VersionCase {"same", "1.4.0", u"1.4.0"_s, false},
        VersionCase {"older", "1.4.0", u"1.10.0"_s, false},
        VersionCase {"offeredWithATrailingZeroComponent", "0.1.0.0", u"0.1.0"_s, false},
        VersionCase {"installedWithMoreZeroComponents", "0.1", u"0.1.0"_s, false},
        VersionCase {"newerInAFourthComponent", "0.1.0.1", u"0.1.0"_s, true}),
    test::CaseName());

// Each row changes what it needs to and leaves the rest right; empty feedBytes stand for the
// shared feed.
struct FailureCase {
    const char* name;
    int feedStatus;
    bool signWithOtherKey;
    std::optional<QByteArray> signatureText; // none: the right signature
    QByteArray feedBytes;
    QString reason;
};

class UpdateCheckFailureTest : public UpdateCheckTest, public testing::WithParamInterface<FailureCase> { };

TEST_P(UpdateCheckFailureTest, FailsWithAReason)
{
    const FailureCase& row = GetParam();
    const QByteArray bytes = row.feedBytes.isEmpty() ? feed : row.feedBytes;
    const UpdateSigningKey other;
    // The signature is made over the bytes this row serves. The rows with a malformed feed
    // therefore pass verification and fail in parsing, as their reason shows.
    QByteArray signature = (row.signWithOtherKey ? other.sign(bytes) : key.sign(bytes)).toBase64();
    // An optional holding empty text differs from an empty optional: the first serves an empty
    // signature, the second keeps the right one.
    if (row.signatureText)
        signature = *row.signatureText;
    backend.on("GET", "/feed.json", FakeBackend::respond(row.feedStatus, bytes));
    backend.on("GET", "/feed.json.sig", FakeBackend::respond(200, signature, "text/plain"));

    const UpdateCheckResult result = check(QStringLiteral("0.1.0"));
    ASSERT_TRUE(std::holds_alternative<UpdateCheckFailed>(result));
    EXPECT_EQ(std::get<UpdateCheckFailed>(result).reason, row.reason);
}

// A wrong key, text that is not Base64 and an empty or blank signature all give this one reason.
const QString notVerified = QStringLiteral("The update information could not be verified.");

INSTANTIATE_TEST_SUITE_P(Failures, UpdateCheckFailureTest,
    testing::Values(FailureCase {"serverError", 503, false, {}, {}, u"The update server answered with status 503."_s},
        FailureCase {"otherKey", 200, true, {}, {}, notVerified},
        FailureCase {"signatureNotBase64", 200, false, "not base64 !", {}, notVerified},
        FailureCase {"signatureServedEmpty", 200, false, QByteArray(""), {}, notVerified},
        FailureCase {"signatureServedBlank", 200, false, " \r\n\t", {}, notVerified},
        FailureCase {"signedButNotAFeed", 200, false, {}, "{\"version\":\"9\"}",
            u"The update information is not in the expected format."_s},
        FailureCase {"signedFeedWithAnHTTPPage", 200, false, {},
            R"({"version":"9.0","download_page":"http://tarnwick.example/"})",
            u"The update information is not in the expected format."_s}),
    test::CaseName());

TEST_F(UpdateCheckTest, MissingSignatureFails)
{
    // The signature has no route here, so the server answers that request with 404, and a good
    // feed alone is not enough.
    backend.on("GET", "/feed.json", FakeBackend::respond(200, feed));
    const UpdateCheckResult result = check(QStringLiteral("0.1.0"));
    ASSERT_TRUE(std::holds_alternative<UpdateCheckFailed>(result));
    EXPECT_EQ(
        std::get<UpdateCheckFailed>(result).reason, QStringLiteral("The update server answered with status 404."));
}

TEST_F(UpdateCheckTest, UnreachableServerFailsWithQtsReason)
{
    // Port 1 on the loopback address is expected to have no listener, so the connection fails
    // without leaving the machine.
    const UpdateSource unreachable {QUrl(QStringLiteral("http://127.0.0.1:1/feed.json")), key.publicKey()};
    const UpdateCheckResult result = test::runTask(checkForUpdates(&network, unreachable, QVersionNumber(0, 1, 0), {}));
    ASSERT_TRUE(std::holds_alternative<UpdateCheckFailed>(result));
    // Only the start is compared, because the rest is Qt's own error text.
    EXPECT_TRUE(std::get<UpdateCheckFailed>(result).reason.startsWith(
        QStringLiteral("The update server could not be reached: ")));
}

TEST_F(UpdateCheckTest, ControllerChecksFromItsMenuItemOneCheckAtATime)
{
    serve(feed, key.sign(feed).toBase64());
    QList<UpdateCheckResult> shown;
    AppUpdateController controller(
        source(), QStringLiteral("0.1.0"), [&shown](const UpdateCheckResult& result) { shown.append(result); });
    QAction item(QStringLiteral("Check for Updates..."));
    controller.configureCheckForUpdatesMenuItem(item);

    // Both triggers come before the event loop runs again, so the second meets a check that is
    // still under way.
    item.trigger();
    item.trigger();
    EXPECT_TRUE(controller.isChecking());
    test::spinUntil([&shown] { return !shown.isEmpty(); });
    EXPECT_FALSE(controller.isChecking());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(std::holds_alternative<UpdateAvailable>(shown.front()));
    // Two requests are one feed and one signature; a second check would have made four.
    EXPECT_EQ(backend.requests().size(), 2) << "the second trigger started nothing";
}

TEST_F(UpdateCheckTest, ControllerGoneDuringACheckShowsNothing)
{
    // The server holds back its answer until the release, which keeps the check unfinished for as
    // long as the test needs.
    backend.on("GET", "/feed.json", {FakeBackend::Hold {"feed"}});
    bool shown = false;
    {
        AppUpdateController controller(
            source(), QStringLiteral("0.1.0"), [&shown](const UpdateCheckResult&) { shown = true; });
        controller.checkForUpdates();
        // The request must have reached the server before the controller goes, or the test would
        // not cover a check in progress.
        test::spinUntil([this] { return backend.reachedHold(0, "feed"); });
    }
    backend.release("feed");
    // The released answer gets time to arrive. The flag outlives the controller, so a late
    // callback would show up in it.
    QTest::qWait(50);
    EXPECT_FALSE(shown);
}

struct MessageCase {
    const char* name;
    UpdateCheckResult result;
    UpdateCheckMessage expected;
};

class UpdateCheckMessageTest : public testing::TestWithParam<MessageCase> { };

TEST_P(UpdateCheckMessageTest, TellsTheOutcome)
{
    EXPECT_EQ(updateCheckMessage(GetParam().result, QStringLiteral("0.1.0")), GetParam().expected);
}

const QUrl downloadPage(QStringLiteral("https://tarnwick.example/download"));

// The message test and the picture test share these rows. Only an available update carries a page;
// the other outcomes have none.
const MessageCase messageCases[] = {
    {"available", UpdateAvailable {u"1.4.0"_s, downloadPage},
        {u"Tarnwick 1.4.0 is available"_s, u"You have version 0.1.0. The download page opens in your browser."_s,
            downloadPage}},
    {"upToDate", UpToDate {},
        {u"Tarnwick is up to date"_s, u"Version 0.1.0 is the newest version available."_s, std::nullopt}},
    {"failed", UpdateCheckFailed {u"The update server answered with status 503."_s},
        {u"Tarnwick could not check for updates"_s, u"The update server answered with status 503."_s, std::nullopt}},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, UpdateCheckMessageTest, testing::ValuesIn(messageCases), test::CaseName());

class UpdateCheckMessagePictures : public testing::TestWithParam<std::tuple<MessageCase, ::test::Theme>> { };

TEST_P(UpdateCheckMessagePictures, BoxOfTheOutcome)
{
    const auto& [message, theme] = GetParam();
    ::test::applyTheme(theme);
    const std::unique_ptr<QMessageBox> box(
        makeUpdateCheckMessageBox(updateCheckMessage(message.result, u"0.1.0"_s), [](const QUrl&) {}));
    // The unique_ptr owns this box, so the box must not also delete itself on closing, which would
    // free it twice.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    // The picture shows the window background a window manager would put behind the box.
    box->setAutoFillBackground(true);
    box->show();
    ::test::saveWidgetPicture(*box);
}

// Three outcomes in two themes make six pictures.
INSTANTIATE_TEST_SUITE_P(Outcomes, UpdateCheckMessagePictures,
    testing::Combine(testing::ValuesIn(messageCases), testing::Values(::test::Theme::light, ::test::Theme::dark)),
    test::PrintedName());

TEST(UpdateCheckMessageBox, DownloadOpensThePageAndEverythingIsPlainText)
{
    QList<QUrl> opened;
    QMessageBox* box = makeUpdateCheckMessageBox(
        updateCheckMessage(UpdateAvailable {u"1.4.0"_s, downloadPage}, QStringLiteral("0.1.0")),
        [&opened](const QUrl& page) { opened.append(page); });
    const QList<QLabel*> labels = box->findChildren<QLabel*>();
    // Versions and failure reasons can come from outside the program, so labels must show them as
    // they are and not read them as markup. Labels without text are passed over.
    for (const QLabel* label : labels) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    box->show();

    QPushButton* download = nullptr;
    const QList<QAbstractButton*> buttons = box->buttons();
    for (QAbstractButton* button : buttons) {
        // The button is found by its text, so renaming it in the message box fails the test at the
        // null check below.
        if (button->text() == QStringLiteral("Download"))
            download = qobject_cast<QPushButton*>(button);
    }
    ASSERT_NE(download, nullptr);
    download->click();
    EXPECT_EQ(opened, QList<QUrl>({downloadPage}));
    // Events posted by the click, deferred deletions among them, get a turn before the test ends.
    QTest::qWait(0);
}

} // namespace
} // namespace tarnwick
