/*
 * Converts between the JSON bodies of the auth requests and typed values, and folds a token answer
 * into the stored state. Request bodies are built key by key and serialised; answers are parsed
 * once and read member by member into payloads. A token payload then goes through mergedState,
 * which shortens its lifetime before working out the expiry.
 */
#include "backend/AuthPayloads.h"

#include "support/StrictJSON.h"

namespace tarnwick {

namespace {

QByteArray dump(const nlohmann::ordered_json& json)
{
    return QByteArray::fromStdString(json.dump());
}

TokenPayload tokenPayload(const nlohmann::json& json)
{
    return {
        json::required<QString>(json, "access_token"),
        json::required<QString>(json, "refresh_token"),
        json::required<std::int64_t>(json, "expires_in"),
        json::optional<QString>(json, "device_id"),
        json::optional<QString>(json, "device_secret"),
    };
}

} // namespace

QByteArray anonymousRequestBody(
    const std::optional<QString>& deviceID, const std::optional<QString>& deviceSecret, const QString& appVersion)
{
    // The ordered type writes keys in the order they are inserted, so the body's layout follows
    // the statements below.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Tests presence, not content: an empty string that is present is still sent.
    if (deviceID)
        json["device_id"] = deviceID->toStdString();
    if (deviceSecret)
        json["device_secret"] = deviceSecret->toStdString();
    json["app_version"] = appVersion.toStdString();
    return dump(json);
}

QByteArray refreshRequestBody(const QString& refreshToken)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["refresh_token"] = refreshToken.toStdString();
    return dump(json);
}

TokenPayload TokenPayload::fromJSON(const QByteArray& data)
{
    return tokenPayload(json::parse(data));
}

LoginChallengePayload LoginChallengePayload::fromJSON(const QByteArray& data)
{
    const nlohmann::json json = json::parse(data);
    return {json::required<QString>(json, "challenge_id"), json::required<QString>(json, "login_url")};
}

LoginPollPayload LoginPollPayload::fromJSON(const QByteArray& data)
{
    const nlohmann::json json = json::parse(data);
    // Every key is checked for its type, present or not for the tokens.
    auto status = json::optional<QString>(json, "status");
    const auto accessToken = json::optional<QString>(json, "access_token");
    const auto refreshToken = json::optional<QString>(json, "refresh_token");
    const auto expiresIn = json::optional<std::int64_t>(json, "expires_in");
    auto deviceID = json::optional<QString>(json, "device_id");
    auto deviceSecret = json::optional<QString>(json, "device_secret");
    // An incomplete set of tokens is not an error: the status is kept and the tokens are dropped,
    // along with any device credentials that came with them.
    if (!accessToken || !refreshToken || !expiresIn)
        return {std::move(status), std::nullopt};
    return {std::move(status),
        TokenPayload {*accessToken, *refreshToken, *expiresIn, std::move(deviceID), std::move(deviceSecret)}};
}

std::int64_t storedLifetimeSeconds(std::int64_t expiresIn)
{
    // Comparing first keeps the subtraction away from the lower end of the range.
    constexpr std::int64_t margin = 60;
    // A lifetime of 3600 is stored as 3540 and 91 as 31; 90 or less, zero and negative values
    // included, becomes 30.
    constexpr std::int64_t minimum = 30;
    return expiresIn <= margin + minimum ? minimum : expiresIn - margin;
}

// The device ID and the secret fall back to the base independently of each other, while both
// tokens are always replaced. The base's expiry plays no part in the result.
AuthState mergedState(const AuthState& base, const TokenPayload& answer, ReferenceDate now)
{
    return {
        answer.deviceID ? answer.deviceID : base.deviceID,
        answer.deviceSecret ? answer.deviceSecret : base.deviceSecret,
        answer.accessToken,
        answer.refreshToken,
        now.addingSeconds(storedLifetimeSeconds(answer.expiresIn)),
    };
}

} // namespace tarnwick
