/*
 * Puts the status number into the exception's text and keeps it for callers to query.
 */
#include "platform/keychain/KeychainError.h"

#include <string>

namespace tarnwick {

KeychainError::KeychainError(std::int32_t status)
    : std::runtime_error("Keychain operation failed with status " + std::to_string(status)),
      m_status(status)
{
}

} // namespace tarnwick
