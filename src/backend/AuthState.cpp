/*
 * Converts the sign-in state to and from its stored JSON. Writing omits absent device values and
 * reading accepts their absence, so a state without them survives the round trip.
 */
#include "backend/AuthState.h"

#include "support/StrictJSON.h"

namespace tarnwick {

AuthState AuthState::empty()
{
    // The distant past as expiry makes this base compare as expired against any current time.
    return {std::nullopt, std::nullopt, QString(), QString(), ReferenceDate::distantPast()};
}

QByteArray AuthState::toJSON() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (deviceID)
        json["deviceID"] = deviceID->toStdString();
    if (deviceSecret)
        json["deviceSecret"] = deviceSecret->toStdString();
    json["accessToken"] = accessToken.toStdString();
    json["refreshToken"] = refreshToken.toStdString();
    json["expiresAt"] = expiresAt.seconds;
    return QByteArray::fromStdString(json.dump());
}

std::optional<AuthState> AuthState::fromJSON(const QByteArray& data)
{
    try {
        // The variable does not hide the namespace: a name before :: is looked up only among
        // namespaces, types and templates.
        const nlohmann::json json = json::parse(data);
        return AuthState {
            json::optional<QString>(json, "deviceID"),
            json::optional<QString>(json, "deviceSecret"),
            json::required<QString>(json, "accessToken"),
            json::required<QString>(json, "refreshToken"),
            {json::required<double>(json, "expiresAt")},
        };
    } catch (const json::DecodingError&) {
        return std::nullopt;
    }
}

} // namespace tarnwick
