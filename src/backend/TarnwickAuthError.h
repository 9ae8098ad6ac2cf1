#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace tarnwick {

// A failure of the auth store; what() is the user-facing text.
class TarnwickAuthError final : public std::runtime_error {
public:
    enum class Kind { requestFailed, keychain, invalidResponse, loginExpired };

    // An auth request answered with a status outside 200...299.
    static TarnwickAuthError requestFailed(int status, const QString& body);
    // The Keychain item could not be read, written or asked about (statuses: KeychainError).
    static TarnwickAuthError keychain(std::int32_t status);
    // An answer that is not an HTTP response, or a sign-in page that is not a usable address.
    static TarnwickAuthError invalidResponse();
    // The browser sign-in ran out of time or was declared expired.
    static TarnwickAuthError loginExpired();

    Kind kind() const noexcept { return m_kind; }
    // The HTTP status of requestFailed, the Keychain status of keychain, else 0.
    std::int64_t status() const noexcept { return m_status; }
    const QString& body() const noexcept { return m_body; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

private:
    TarnwickAuthError(Kind kind, std::int64_t status, QString body, const QString& text);

    Kind m_kind;
    std::int64_t m_status;
    QString m_body;
};

} // namespace tarnwick
