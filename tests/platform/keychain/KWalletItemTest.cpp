#include "platform/keychain/KeychainError.h"
#include "platform/keychain/KeychainFailure.h"
#include "platform/keychain/OwnSessionBus.h"
#include "platform/keychain/QtKeychainItem.h"
#include "platform/keychain/StandInWallet.h"
#include "platform/keychain/TestKeyring.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

// A Plasma 5 session whose wallet offers no Secret Service: on this bus nothing answers but the
// stand-in wallet, which each test starts before its first Keychain job.
const bool onPlasmaFive = [] {
    test::useOwnSessionBus();
    test::actAsPlasmaFiveSession();
    return true;
}();

const QString key = u"default"_s;

class KWalletItem : public ::testing::Test {
protected:
    std::optional<QByteArray> read() { return test::runTask(item.read()); }

    test::StandInWallet wallet;
    const QString service = test::uniqueKeychainService();
    QtKeychainItem item {service, key};
};

TEST_F(KWalletItem, AMissingEntryReadsAsNothingOnceTheWalletWasOpened)
{
    EXPECT_EQ(read(), std::nullopt);
    // The slice starts at the last `open`: once the entry's type shows that it is missing, no call
    // to read it follows.
    EXPECT_EQ(wallet.calls().mid(wallet.calls().lastIndexOf(u"open"_s)), (QStringList {u"open"_s, u"entryType"_s}));
}

TEST_F(KWalletItem, WrittenDataReadsBackAndRemovingDeletesIt)
{
    test::runTask(item.write("{\"stored\":true}"));
    EXPECT_EQ(wallet.entry(service, key), QByteArray("{\"stored\":true}"));
    EXPECT_EQ(read(), QByteArray("{\"stored\":true}"));

    test::runTask(item.remove());
    EXPECT_EQ(wallet.entry(service, key), std::nullopt);
    EXPECT_EQ(read(), std::nullopt);
    // Removing an entry that is already gone must end without an error.
    test::runTask(item.remove());
}

TEST_F(KWalletItem, AWalletThatStaysClosedIsAKeychainErrorNotAMissingItem)
{
    wallet.refuseToOpen();
    EXPECT_EQ(test::readFailure(item), KeychainError::authFailed);
    EXPECT_EQ(test::writeFailure(item, "data"), KeychainError::authFailed);
    EXPECT_EQ(test::removeFailure(item), KeychainError::authFailed);
}

} // namespace
} // namespace tarnwick
