#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace tarnwick {

// What the backend reports about the plan and token quota. Decoding ignores unknown keys and
// throws json::DecodingError when a required key is missing or a value has the wrong type.

struct TarnwickQuotaSnapshot {
    QString tier;
    std::int64_t limit = 0;
    std::int64_t used = 0;
    std::int64_t remaining = 0;
    QString periodKey;
    QString resetAt;

    static TarnwickQuotaSnapshot fromJSON(const nlohmann::json& json);
    bool operator==(const TarnwickQuotaSnapshot&) const = default;
};

struct TarnwickUserSummary {
    QString id;
    std::optional<QString> email;
    QString tier;
    std::optional<QString> stripeCustomerID;

    static TarnwickUserSummary fromJSON(const nlohmann::json& json);
    bool operator==(const TarnwickUserSummary&) const = default;
};

struct TarnwickDeviceSummary {
    QString id;

    static TarnwickDeviceSummary fromJSON(const nlohmann::json& json);
    bool operator==(const TarnwickDeviceSummary&) const = default;
};

struct TarnwickAccountStatus {
    TarnwickQuotaSnapshot quota;
    std::optional<TarnwickUserSummary> user;
    std::optional<TarnwickDeviceSummary> device;
    bool stripeEnabled = false;

    static TarnwickAccountStatus fromJSON(const nlohmann::json& json);
    bool operator==(const TarnwickAccountStatus&) const = default;
};

} // namespace tarnwick
