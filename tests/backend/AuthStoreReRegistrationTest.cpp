/*
 * Plays out a race between two operations on one store: a token request whose device is being
 * rejected, and a browser sign-in that completes in the meantime. The backend holds the rejection
 * back until the sign-in has been saved, which makes the order certain without timing. The outcome
 * is checked in the returned token, the stored item and the list of requests.
 */
#include "AuthStoreFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::FakeBackend;

class AuthStoreReRegistration : public ::testing::Test, public test::AuthStoreFixture {
protected:
    QList<QByteArray> requestPaths() const
    {
        QList<QByteArray> paths;
        for (const auto& request : backend.requests())
            paths.append(request.method + ' ' + request.path);
        return paths;
    }
};

// The device is rejected while a browser sign-in completes: the sign-in is what the token request
// hands out, and it is neither deleted nor replaced by a fresh anonymous device.
TEST_F(AuthStoreReRegistration, ASignInSavedWhileTheRejectionIsUnderWayIsKept)
{
    // The access token expires at the fake clock's present, which forces the renewal that starts
    // the chain of rejections.
    storeState({u"dev-1"_s, u"secret-1"_s, u"old-access"_s, u"old-refresh"_s, time.now});
    backend.on("POST", "/auth/refresh", FakeBackend::respond(401, "no"));
    backend.on("POST", "/auth/anonymous",
        {FakeBackend::Hold {"rejection"}, FakeBackend::Head {401, {}}, FakeBackend::Body {"unknown device"}});
    // This answer should stay unused. It is scripted so that an unwanted registration would
    // succeed and show up as "anonymous-access".
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(200, tokenAnswer("anonymous-access", "r", 3600)));
    backend.on("GET", "/auth/login-challenge/c-1",
        FakeBackend::respond(200, tokenAnswer("signed-in-access", "signed-in-refresh", 3600)));

    // The task starts running at the call and is not awaited yet; spinning the event loop below
    // carries it as far as the held rejection.
    auto pending = store->accessToken(config());
    test::spinUntil([this] { return backend.reachedHold(1, "rejection"); });
    test::runTask(store->waitForGoogleLogin(config(), u"c-1"_s));
    const std::optional<AuthState> signedIn = storedState();
    ASSERT_TRUE(signedIn);
    ASSERT_EQ(signedIn->accessToken, u"signed-in-access"_s);

    backend.release("rejection");
    EXPECT_EQ(test::runTask(std::move(pending)), u"signed-in-access"_s);
    EXPECT_EQ(storedState(), signedIn);
    // A single registration request proves that no second device was asked for after the
    // rejection.
    EXPECT_EQ(requestPaths(),
        (QList<QByteArray> {"POST /auth/refresh", "POST /auth/anonymous", "GET /auth/login-challenge/c-1"}));
}

} // namespace
} // namespace tarnwick
