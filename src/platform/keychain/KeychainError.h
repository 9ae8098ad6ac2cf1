#pragma once

#include <cstdint>
#include <stdexcept>

namespace tarnwick {

// A failure of the Keychain item. Statuses are numbered like the Security framework's OSStatus
// values, so the texts built from them read the same as on the Mac:
//   -25300  item not found (errSecItemNotFound); read() answers "nothing stored" instead of raising it
//   -25308  an item exists but the Secret Service will not hand it out, normally because its
//           collection is locked (errSecInteractionNotAllowed)
//   -25293  access denied (errSecAuthFailed; qtkeychain's AccessDenied)
//   -128    the user refused access (errSecUserCanceled; qtkeychain's AccessDeniedByUser)
//   -25291  no Secret Service reachable, or it failed otherwise (errSecNotAvailable; qtkeychain's
//           NoBackendAvailable and OtherError, a failed D-Bus search)
//   -36     the item could not be deleted (errSecIO; qtkeychain's CouldNotDeleteEntry)
//   -4      not implemented on this platform (errSecUnimplemented; qtkeychain's NotImplemented)
class KeychainError final : public std::runtime_error {
public:
    static constexpr std::int32_t itemNotFound = -25300;
    static constexpr std::int32_t interactionNotAllowed = -25308;
    static constexpr std::int32_t authFailed = -25293;
    static constexpr std::int32_t userCanceled = -128;
    static constexpr std::int32_t notAvailable = -25291;
    static constexpr std::int32_t ioError = -36;
    static constexpr std::int32_t unimplemented = -4;

    explicit KeychainError(std::int32_t status);
    std::int32_t status() const noexcept { return m_status; }

private:
    std::int32_t m_status;
};

} // namespace tarnwick
