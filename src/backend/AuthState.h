#pragma once

#include "backend/ReferenceDate.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnwick {

// The sign-in state as the Keychain item stores it.
struct AuthState {
    std::optional<QString> deviceID;
    std::optional<QString> deviceSecret;
    QString accessToken;
    QString refreshToken;
    ReferenceDate expiresAt; // when the access token stops being used

    // Only a base for merging a token answer when nothing is stored; never saved itself.
    static AuthState empty();

    // The item's JSON: the field names as keys, the device keys only when present, the date as a
    // number of seconds since 1 January 2001.
    QByteArray toJSON() const;
    // No value when the data is not JSON or lacks a required key or has one of the wrong type.
    static std::optional<AuthState> fromJSON(const QByteArray& data);

    bool operator==(const AuthState&) const = default;
};

} // namespace tarnwick
