/*
 * Checks that reading, writing and removing a keychain item all fail as notAvailable once the
 * Secret Service is cut off.
 */
#include "platform/keychain/KeychainError.h"
#include "platform/keychain/KeychainFailure.h"
#include "platform/keychain/NoSecretService.h"
#include "platform/keychain/QtKeychainItem.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

// Initialized before the test body runs, so the cut-off comes ahead of its first keychain call.
const QString home = test::cutOffFromSecretService();

TEST(SecretServiceUnreachable, EveryOperationFailsAsNotAvailableAndWritesNothing)
{
    QtKeychainItem item(u"test.tarnwick.auth."_s + QUuid::createUuid().toString(QUuid::Id128), u"default"_s);

    EXPECT_EQ(test::readFailure(item), KeychainError::notAvailable);
    EXPECT_EQ(test::writeFailure(item, "secret"), KeychainError::notAvailable);
    EXPECT_EQ(test::removeFailure(item), KeychainError::notAvailable);
    // Checked last, so that it would also reveal a write that fell back to a file.
    EXPECT_EQ(test::entriesUnder(home), QStringList {});
}

} // namespace
} // namespace tarnwick
