/*
 * Reads token counts whose JSON type may vary. usageInt() converts a single value, and readUsage()
 * stores a result only when conversion succeeds, so repeated calls keep the last good counts.
 */
#include "backend/ResponseUsage.h"

#include "backend/JSONMembers.h"
#include "support/StrictJSON.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tarnwick {

namespace {

std::optional<std::int64_t> fromDecimalString(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // With one sign already removed, this rejects a lone "+", a second sign as in "--5", spaces
    // and fractions.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Digits alone can still be too many for 64 bits, which from_chars reports as an error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative)
        return magnitude <= largest ? std::optional(static_cast<std::int64_t>(magnitude)) : std::nullopt;
    // The magnitude of "-9223372036854775808" is one more than the largest signed value, so it
    // cannot be converted first and negated afterwards.
    if (magnitude == largest + 1)
        return std::numeric_limits<std::int64_t>::min();
    return magnitude <= largest ? std::optional(-static_cast<std::int64_t>(magnitude)) : std::nullopt;
}

} // namespace

std::optional<std::int64_t> usageInt(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    // Must precede is_number(), which is also true for floating-point values. Here 12.9 becomes 12
    // and -0.5 becomes zero.
    if (value->is_number_float())
        return json::wholeInt64(std::trunc(value->get<double>()));
    if (value->is_number())
        return json::wholeInt64(*value);
    if (value->is_string())
        return fromDecimalString(value->get_ref<const std::string&>());
    return std::nullopt;
}

void readUsage(const nlohmann::json& usage, std::optional<std::int64_t>& inputTokens,
    std::optional<std::int64_t>& cachedInputTokens)
{
    if (const auto tokens = usageInt(jsonMember(&usage, "input_tokens")))
        inputTokens = tokens;
    if (const nlohmann::json* details = jsonObjectMember(&usage, "input_tokens_details")) {
        if (const auto cached = usageInt(jsonMember(details, "cached_tokens")))
            cachedInputTokens = cached;
    }
}

} // namespace tarnwick
