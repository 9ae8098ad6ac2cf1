#include "backend/TarnwickAccountStatus.h"

#include "support/StrictJson.h"

namespace tarnwick {

namespace {

// The member `key` decoded with `decode`, or nothing when it is missing or null.
template <typename Decode> auto optionalObject(const nlohmann::json& json, std::string_view key, Decode decode)
{
    std::optional<decltype(decode(json))> result;
    if (const nlohmann::json* value = json::member(json, key))
        result = decode(*value);
    return result;
}

} // namespace

TarnwickQuotaSnapshot TarnwickQuotaSnapshot::fromJson(const nlohmann::json& json)
{
    return {
        json::required<QString>(json, "tier"),
        json::required<std::int64_t>(json, "limit"),
        json::required<std::int64_t>(json, "used"),
        json::required<std::int64_t>(json, "remaining"),
        json::required<QString>(json, "period_key"),
        json::required<QString>(json, "reset_at"),
    };
}

TarnwickUserSummary TarnwickUserSummary::fromJson(const nlohmann::json& json)
{
    return {
        json::required<QString>(json, "id"),
        json::optional<QString>(json, "email"),
        json::required<QString>(json, "tier"),
        json::optional<QString>(json, "stripe_customer_id"),
    };
}

TarnwickDeviceSummary TarnwickDeviceSummary::fromJson(const nlohmann::json& json)
{
    return {json::required<QString>(json, "id")};
}

TarnwickAccountStatus TarnwickAccountStatus::fromJson(const nlohmann::json& json)
{
    return {
        TarnwickQuotaSnapshot::fromJson(json::requiredMember(json, "quota")),
        optionalObject(json, "user", &TarnwickUserSummary::fromJson),
        optionalObject(json, "device", &TarnwickDeviceSummary::fromJson),
        json::required<bool>(json, "stripe_enabled"),
    };
}

} // namespace tarnwick
