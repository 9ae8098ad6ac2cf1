#include "platform/keychain/KeychainError.h"
#include "platform/keychain/NoSecretService.h"
#include "platform/keychain/SecretServiceItem.h"
#include "support/RunTask.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

const QString home = test::cutOffFromSecretService();

std::int32_t failureStatus(QCoro::Task<void> task)
{
    try {
        test::runTask(std::move(task));
    } catch (const KeychainError& error) {
        return error.status();
    }
    return 0;
}

QCoro::Task<void> readOnly(SecretServiceItem* item)
{
    co_await item->read();
}

TEST(SecretServiceUnreachable, EveryOperationFailsAsNotAvailableAndWritesNothing)
{
    SecretServiceItem item(u"test.tarnwick.auth."_s + QUuid::createUuid().toString(QUuid::Id128), u"default"_s);

    EXPECT_EQ(failureStatus(readOnly(&item)), KeychainError::notAvailable);
    EXPECT_EQ(failureStatus(item.write("secret")), KeychainError::notAvailable);
    EXPECT_EQ(failureStatus(item.remove()), KeychainError::notAvailable);
    EXPECT_EQ(test::entriesUnder(home), QStringList {});
}

} // namespace
} // namespace tarnwick
