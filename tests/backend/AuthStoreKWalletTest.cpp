#include "AuthStoreFixture.h"
#include "platform/keychain/OwnSessionBus.h"
#include "platform/keychain/StandInWallet.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;
using test::FakeBackend;

// A Plasma 5 session whose wallet (a stand-in) offers no Secret Service.
const bool onPlasmaFive = [] {
    // This runs while the constant is initialised, before main starts the tests, so the session is
    // in place before the first wallet or fixture is built.
    test::useOwnSessionBus();
    test::actAsPlasmaFiveSession();
    return true;
}();

class AuthStoreOnKWallet : public ::testing::Test {
protected:
    // Declared before the fixture so that the wallet exists when the store is built and is
    // destroyed after it.
    test::StandInWallet wallet;
    test::AuthStoreFixture fixture;
};

TEST_F(AuthStoreOnKWallet, FirstRequestRegistersAndStoresTheStateInTheWallet)
{
    fixture.backend.on("POST", "/auth/anonymous",
        FakeBackend::respond(200, test::AuthStoreFixture::tokenAnswer("acc-1", "ref-1", 3600)));

    EXPECT_EQ(test::runTask(fixture.store->accessToken(fixture.config())), u"acc-1"_s);
    EXPECT_EQ(fixture.backend.requests().size(), 1);
    const std::optional<QByteArray> entry = wallet.entry(fixture.service, fixture.account);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(AuthState::fromJSON(*entry), fixture.storedState());

    EXPECT_EQ(test::runTask(fixture.makeStore()->accessToken(fixture.config())), u"acc-1"_s);
    EXPECT_EQ(fixture.backend.requests().size(), 1) << "a later run reads the stored token";
}

} // namespace
} // namespace tarnwick
