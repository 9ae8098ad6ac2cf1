/*
 * Runs a Keychain task to its end and turns a thrown KeychainError into its status, so tests can
 * compare plain numbers; other exceptions pass through.
 */
#include "platform/keychain/KeychainFailure.h"

#include "platform/keychain/KeychainError.h"
#include "support/RunTask.h"

namespace tarnwick::test {

namespace {

// Drops the value read, so that all three operations fit failureStatus as Task<void>.
QCoro::Task<void> readOnly(KeychainItemStoring* item)
{
    co_await item->read();
}

std::int32_t failureStatus(QCoro::Task<void> task)
{
    try {
        runTask(std::move(task));
    } catch (const KeychainError& error) {
        return error.status();
    }
    return 0;
}

} // namespace

std::int32_t readFailure(KeychainItemStoring& item)
{
    return failureStatus(readOnly(&item));
}

std::int32_t writeFailure(KeychainItemStoring& item, const QByteArray& data)
{
    return failureStatus(item.write(data));
}

std::int32_t removeFailure(KeychainItemStoring& item)
{
    return failureStatus(item.remove());
}

} // namespace tarnwick::test
