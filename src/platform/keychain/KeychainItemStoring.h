#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace tarnwick {

// One secret item of the platform's Keychain, addressed by a fixed service and key. Every failure
// is a KeychainError.
class KeychainItemStoring {
public:
    virtual ~KeychainItemStoring() = default;

    // The item's data, or no value when no item exists. Only a confirmed absence gives no value.
    virtual QCoro::Task<std::optional<QByteArray>> read() = 0;
    // Replaces the item's data, creating the item when there is none.
    virtual QCoro::Task<void> write(QByteArray data) = 0;
    // Deletes the item; deleting a missing item succeeds.
    virtual QCoro::Task<void> remove() = 0;
};

} // namespace tarnwick
