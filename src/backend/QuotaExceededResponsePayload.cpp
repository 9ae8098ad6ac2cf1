/*
 * Recognises a quota refusal by its status, then a body that decodes, then the exact error code.
 * Failure at any step gives no value rather than an exception, so the caller can report an
 * ordinary HTTP error.
 */
#include "backend/QuotaExceededResponsePayload.h"

#include "support/StrictJSON.h"

namespace tarnwick {

namespace {

QuotaExceededResponsePayload decode(const nlohmann::json& json)
{
    const nlohmann::json& error = json::requiredMember(json, "error");
    QuotaExceededResponsePayload payload {{json::required<QString>(error, "code")}, std::nullopt};
    // A missing quota leaves the snapshot empty, but one that fails to decode discards the whole
    // payload.
    if (const nlohmann::json* quota = json::member(json, "quota"))
        payload.quota = TarnwickQuotaSnapshot::fromJSON(*quota);
    return payload;
}

} // namespace

std::optional<QuotaExceededResponsePayload> quotaExceededPayload(int statusCode, const QByteArray& body)
{
    if (statusCode != 402)
        return std::nullopt;
    try {
        QuotaExceededResponsePayload payload = decode(json::parse(body));
        if (payload.error.code != u"quota_exceeded")
            return std::nullopt;
        return payload;
    } catch (const json::DecodingError&) {
        return std::nullopt;
    }
}

} // namespace tarnwick
