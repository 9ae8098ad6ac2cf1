/*
 * Runs the auth store with its default dependencies in a process cut off from the Secret Service,
 * and checks that each operation needing the keychain fails with one clear error and writes no
 * files as a substitute.
 */
#include "AuthStoreFixture.h"
#include "backend/TarnwickAuthStore.h"
#include "platform/keychain/NoSecretService.h"
#include "support/QtPrinters.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::FakeBackend;

// Initialised at namespace scope, so the cut-off is in place before a test body runs or a store is
// built.
const QString home = test::cutOffFromSecretService();

class AuthStoreWithoutSecretService : public ::testing::Test {
protected:
    AppConfig config() const { return AppConfig {backend.baseURL(), QString()}; }

    FakeBackend backend;
    // The random service name keeps the tests from sharing an item with each other or with real
    // data.
    TarnwickAuthStore store {
        TarnwickAuthStore::defaultDependencies(u"test.tarnwick.auth."_s + QUuid::createUuid().toString(QUuid::Id128))};
};

TEST_F(AuthStoreWithoutSecretService, FailsClearlyWithoutRegisteringOrWritingAnywhere)
{
    const QByteArray tokens = R"({"access_token":"a","refresh_token":"r","expires_in":3600})";
    backend.on("POST", "/auth/anonymous", FakeBackend::respond(200, tokens));
    backend.on(
        "POST", "/auth/login-challenge", FakeBackend::respond(200, R"({"challenge_id":"c","login_url":"https://x/"})"));
    backend.on("GET", "/auth/login-challenge/c", FakeBackend::respond(200, tokens));
    const QString keychainError = u"Tarnwick could not update Keychain auth state: -25291"_s;

    // Both calls fail on reading the item, before anything is sent, so no device is registered
    // that could not be remembered.
    EXPECT_EQ(test::failureText(store.accessToken(config())), keychainError);
    EXPECT_EQ(test::failureText(store.createGoogleLoginChallenge(config())), keychainError);
    EXPECT_TRUE(backend.requests().isEmpty());

    // The backend completes a sign-in, but the tokens have nowhere to go.
    EXPECT_EQ(test::failureText(store.waitForGoogleLogin(config(), u"c"_s)), keychainError);
    // The wait needs no stored token to poll, so its single request goes out and only saving the
    // tokens fails.
    EXPECT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(test::entriesUnder(home), QStringList {});
}

// Returns before the keychain is touched; otherwise the same error as above would appear.
TEST_F(AuthStoreWithoutSecretService, TheDevelopmentTokenNeedsNoKeychain)
{
    AppConfig development = config();
    development.developmentAccessToken = u"dev-token"_s;
    EXPECT_EQ(test::runTask(store.accessToken(development)), u"dev-token"_s);
    EXPECT_TRUE(backend.requests().isEmpty());
}

} // namespace
} // namespace tarnwick
