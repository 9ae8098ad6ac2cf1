#pragma once

#include "platform/keychain/KeychainItemStoring.h"

#include <cstdint>

namespace tarnwick::test {

// The KeychainError status that ends an operation of `item`, or 0 when it succeeds.
std::int32_t readFailure(KeychainItemStoring& item);
std::int32_t writeFailure(KeychainItemStoring& item, const QByteArray& data);
std::int32_t removeFailure(KeychainItemStoring& item);

} // namespace tarnwick::test
