/*
 * Drives the auth store and the account service through scripted failures whose bodies echo the
 * stored secrets, then searches the error texts and the captured output for those secrets. Answers
 * registered for the same route are consumed in order, so the sequence of calls must match the
 * sequence of scripts. The service is built on the fixture's store, so both work from the same
 * stored sign-in.
 */
#include "AuthStoreFixture.h"
#include "backend/SharedNetworkAccessManager.h"
#include "backend/TarnwickAccountService.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::FakeBackend;

const QString accessToken = u"access-token-A1b2C3d4"_s;
const QString refreshToken = u"refresh-token-E5f6G7h8"_s;
const QString deviceSecret = u"device-secret-I9j0K1l2"_s;

class AuthSecrets : public ::testing::Test, public test::AuthStoreFixture {
protected:
    // The expiry equals the fake clock's present, which is already enough for the store to renew
    // before handing out a token.
    void storeExpired() { storeState({u"dev-1"_s, deviceSecret, accessToken, refreshToken, time.now}); }
    void storeValid()
    {
        storeState({u"dev-1"_s, deviceSecret, accessToken, refreshToken, time.now.addingSeconds(3600)});
    }

    TarnwickAccountService service {*store, &sharedNetworkAccessManager()};
};

// Backends that echo what they were sent or the state it came from, and failures of every other
// kind: no text that reaches the user or the output carries a token or the device secret.
TEST_F(AuthSecrets, NoErrorTextOrOutputCarriesATokenOrTheDeviceSecret)
{
    const QByteArray echo = (accessToken + u' ' + refreshToken + u' ' + deviceSecret).toUtf8();
    backend.on(
        "POST", "/auth/refresh", FakeBackend::respond(500, R"({"refresh_token":")" + refreshToken.toUtf8() + "\"}"));
    backend.on("POST", "/auth/refresh", FakeBackend::respond(401, echo));
    // A successful status with refresh_token and expires_in missing, so this failure arises in
    // decoding, with the access token in the undecodable body.
    backend.on(
        "POST", "/auth/refresh", FakeBackend::respond(200, "{\"access_token\":\"" + accessToken.toUtf8() + "\"}"));
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(400, echo));
    backend.on(
        "POST", "/auth/login-challenge", FakeBackend::respond(403, "Bearer " + accessToken.toUtf8() + " refused"));
    backend.on("GET", "/me", FakeBackend::respond(500, "Bearer " + accessToken.toUtf8()));
    backend.on("POST", "/billing/checkout", FakeBackend::respond(401, "Bearer " + accessToken.toUtf8()));
    backend.on("POST", "/billing/portal", FakeBackend::respond(200, "{\"url\":\"" + accessToken.toUtf8() + "\"}"));
    backend.on("GET", "/auth/login-challenge/c-1", FakeBackend::respond(404, "unknown challenge"));
    backend.on("GET", "/auth/login-challenge/c-2", {FakeBackend::Reset {}});

    // Capturing begins before the first call, so anything logged during the requests is included
    // in the search.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    QStringList texts;
    storeExpired();
    texts << test::failureText(store->accessToken(config()));
    // The state is written again because the preceding failure may have changed the item; the next
    // call has to start with the same three secrets.
    storeExpired();
    texts << test::failureText(store->accessToken(config()));
    storeExpired();
    texts << test::failureText(store->accessToken(config()));
    // With an hour left on the token, the calls that follow can use it without a renewal first.
    storeValid();
    texts << test::failureText(store->createGoogleLoginChallenge(config()));
    texts << test::failureText(service.accountStatus(config(), {}));
    texts << test::failureText(service.checkoutURL(config(), {}));
    texts << test::failureText(service.billingPortalURL(config(), {}));
    texts << test::failureText(store->waitForGoogleLogin(config(), u"c-1"_s));
    texts << test::failureText(store->waitForGoogleLogin(config(), u"c-2"_s));
    const QString output
        = QString::fromStdString(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr());

    // Only the JSON value is replaced and the key survives, which keeps the message useful for
    // diagnosis.
    EXPECT_EQ(texts.at(0), u"Tarnwick authentication failed with HTTP 500: {\"refresh_token\":\"[redacted]\"}"_s);
    // The 401 on renewal leads on to registration, so the status reported is the 400 from there.
    // The echoed body holds three secrets parted by spaces, and each is replaced separately.
    EXPECT_EQ(texts.at(1), u"Tarnwick authentication failed with HTTP 400: [redacted] [redacted] [redacted]"_s);
    for (const QString& text : std::as_const(texts)) {
        // failureText returns an empty text when nothing was thrown, and an empty text would pass
        // the secret search without proving anything.
        EXPECT_FALSE(text.isEmpty());
        for (const QString& secret : {accessToken, refreshToken, deviceSecret})
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }
    for (const QString& secret : {accessToken, refreshToken, deviceSecret})
        EXPECT_FALSE(output.contains(secret));
}

} // namespace
} // namespace tarnwick
