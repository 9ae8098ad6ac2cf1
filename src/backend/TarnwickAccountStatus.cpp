/*
 * Decodes the account answer from the outside in: the status decoder hands the nested objects to
 * the decoders of their own types. An exception from a nested decoder ends the whole decoding, so
 * no partly filled status is returned.
 */
#include "backend/TarnwickAccountStatus.h"

#include "support/StrictJSON.h"

namespace tarnwick {

namespace {

// The member `key` decoded with `decode`, or nothing when it is missing or null.
template <typename Decode> auto optionalObject(const nlohmann::json& json, std::string_view key, Decode decode)
{
    // The decoder's return type sets the optional's type. A member that is present but malformed
    // still throws; it is not treated as absent.
    std::optional<decltype(decode(json))> result;
    if (const nlohmann::json* value = json::member(json, key))
        result = decode(*value);
    return result;
}

} // namespace

TarnwickQuotaSnapshot TarnwickQuotaSnapshot::fromJSON(const nlohmann::json& json)
{
    // The values fill the fields by position, so their order must match the declaration: swapping
    // "limit" and "used" would compile unnoticed.
    return {
        json::required<QString>(json, "tier"),
        json::required<std::int64_t>(json, "limit"),
        json::required<std::int64_t>(json, "used"),
        json::required<std::int64_t>(json, "remaining"),
        json::required<QString>(json, "period_key"),
        json::required<QString>(json, "reset_at"),
    };
}

TarnwickUserSummary TarnwickUserSummary::fromJSON(const nlohmann::json& json)
{
    return {
        json::required<QString>(json, "id"),
        json::optional<QString>(json, "email"),
        json::required<QString>(json, "tier"),
        json::optional<QString>(json, "stripe_customer_id"),
    };
}

TarnwickDeviceSummary TarnwickDeviceSummary::fromJSON(const nlohmann::json& json)
{
    return {json::required<QString>(json, "id")};
}

TarnwickAccountStatus TarnwickAccountStatus::fromJSON(const nlohmann::json& json)
{
    return {
        TarnwickQuotaSnapshot::fromJSON(json::requiredMember(json, "quota")),
        optionalObject(json, "user", &TarnwickUserSummary::fromJSON),
        optionalObject(json, "device", &TarnwickDeviceSummary::fromJSON),
        json::required<bool>(json, "stripe_enabled"),
    };
}

} // namespace tarnwick
