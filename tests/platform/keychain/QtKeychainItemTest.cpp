/*
 * Exercises reading, writing and removing a keychain item against the session's Secret Service,
 * for missing, replaced, removed, foreign and locked items. The operations are tasks that
 * test::runTask runs to their result. Some tests also look at the store from outside, by counting
 * its items or by adding one through a collection of their own. Tests take fresh service names, so
 * that items left behind by one are not found by another.
 */
#include "platform/keychain/QtKeychainItem.h"
#include "platform/keychain/KeychainError.h"
#include "platform/keychain/KeychainFailure.h"
#include "platform/keychain/TestKeyring.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

const QString key = u"default"_s;

std::optional<QByteArray> readItem(QtKeychainItem& item)
{
    return test::runTask(item.read());
}

TEST(QtKeychainItem, MissingItemReadsAsNothing)
{
    QtKeychainItem item(test::uniqueKeychainService(), key);
    EXPECT_EQ(readItem(item), std::nullopt);
}

TEST(QtKeychainItem, WriteAddsOneItemAndWritingAgainReplacesItsData)
{
    const QString service = test::uniqueKeychainService();
    QtKeychainItem item(service, key);

    test::runTask(item.write("{\"first\":1}"));
    EXPECT_EQ(readItem(item), QByteArray("{\"first\":1}"));
    test::runTask(item.write("{\"second\":2}"));
    EXPECT_EQ(readItem(item), QByteArray("{\"second\":2}"));
    // Reading alone could not tell a replaced item from a second one added beside it, so the items
    // are counted too.
    EXPECT_EQ(test::secretServiceItemCount(service, key), 1);

    // A second object for the same item sees the same data, as a later run of the app would.
    QtKeychainItem again(service, key);
    EXPECT_EQ(readItem(again), QByteArray("{\"second\":2}"));
}

TEST(QtKeychainItem, RemoveDeletesTheItemAndRemovingNothingSucceeds)
{
    const QString service = test::uniqueKeychainService();
    QtKeychainItem item(service, key);
    test::runTask(item.write("data"));

    test::runTask(item.remove());
    EXPECT_EQ(readItem(item), std::nullopt);
    EXPECT_EQ(test::secretServiceItemCount(service, key), 0);
    // Nothing is stored any more, so this covers removing a missing item.
    test::runTask(item.remove());
}

TEST(QtKeychainItem, ItemsOfOtherServicesOrKeysAreNotSeen)
{
    const QString service = test::uniqueKeychainService();
    QtKeychainItem other(service, u"other"_s);
    test::runTask(other.write("other key"));

    // Has the service of the stored item and differs from it only in the key.
    QtKeychainItem item(service, key);
    EXPECT_EQ(readItem(item), std::nullopt);
    QtKeychainItem otherService(test::uniqueKeychainService(), key);
    EXPECT_EQ(readItem(otherService), std::nullopt);
}

TEST(QtKeychainItem, ALockedItemIsAKeychainErrorNotAMissingOne)
{
    const QString service = test::uniqueKeychainService();
    test::TestCollection collection;
    collection.addItem(service, key, "{\"stored\":true}");
    QtKeychainItem item(service, key);
    // Shows that the item added from outside is one QtKeychainItem finds, so the failure below
    // comes from the lock and not from attributes that do not match.
    ASSERT_EQ(readItem(item), QByteArray("{\"stored\":true}"));

    collection.lock();
    EXPECT_EQ(test::readFailure(item), KeychainError::interactionNotAllowed);

    collection.unlock();
    // The same object reads the data again, so a failure while locked must not stick to it.
    EXPECT_EQ(readItem(item), QByteArray("{\"stored\":true}"));
}

} // namespace
} // namespace tarnwick
