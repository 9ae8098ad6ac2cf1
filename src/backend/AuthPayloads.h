#pragma once

#include "backend/AuthState.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarnwick {

// The wire bodies of the auth requests, snake_case keys. Decoders ignore unknown keys and throw
// json::DecodingError for a missing required key or a value of the wrong type.

// The body of an anonymous registration; device keys only when present.
QByteArray anonymousRequestBody(
    const std::optional<QString>& deviceID, const std::optional<QString>& deviceSecret, const QString& appVersion);
QByteArray refreshRequestBody(const QString& refreshToken);

// The answer of registration and renewal, and of a completed browser sign-in.
struct TokenPayload {
    QString accessToken;
    QString refreshToken;
    std::int64_t expiresIn = 0;
    std::optional<QString> deviceID;
    std::optional<QString> deviceSecret;

    static TokenPayload fromJSON(const QByteArray& data);
};

struct LoginChallengePayload {
    QString challengeID;
    QString loginURL;

    static LoginChallengePayload fromJSON(const QByteArray& data);
};

// A poll answer: every key optional. It carries tokens only when the access token, the refresh
// token and the lifetime are all there.
struct LoginPollPayload {
    std::optional<QString> status;
    std::optional<TokenPayload> tokens;

    static LoginPollPayload fromJSON(const QByteArray& data);
};

// How long a stored token counts as valid: max(expiresIn - 60, 30) seconds, never overflowing.
std::int64_t storedLifetimeSeconds(std::int64_t expiresIn);

// The state a token answer turns `base` into at `now`: device credentials from the answer when it
// has them, else the base's; the answer's tokens; the expiry now plus the stored lifetime.
AuthState mergedState(const AuthState& base, const TokenPayload& answer, ReferenceDate now);

} // namespace tarnwick
