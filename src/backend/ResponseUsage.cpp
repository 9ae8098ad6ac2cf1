#include "backend/ResponseUsage.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tarnwick {

namespace {

std::optional<std::int64_t> fromDouble(double number)
{
    // 2^63 is exactly representable; every truncated value below it in magnitude fits.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number))
        return std::nullopt;
    const double truncated = std::trunc(number);
    if (truncated < -limit || truncated >= limit)
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

std::optional<std::int64_t> fromDecimalString(const std::string& text)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Parse with the sign so that the most negative value is in range.
    const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), number);
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size())
        return std::nullopt;
    return number;
}

const nlohmann::json* memberOf(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

} // namespace

std::optional<std::int64_t> usageInt(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float())
        return fromDouble(value->get<double>());
    if (value->is_string())
        return fromDecimalString(value->get_ref<const std::string&>());
    return std::nullopt;
}

void readUsage(const nlohmann::json& usage, std::optional<std::int64_t>& inputTokens,
    std::optional<std::int64_t>& cachedInputTokens)
{
    if (const auto tokens = usageInt(memberOf(usage, "input_tokens")))
        inputTokens = tokens;
    const nlohmann::json* details = memberOf(usage, "input_tokens_details");
    if (details && details->is_object()) {
        if (const auto cached = usageInt(memberOf(*details, "cached_tokens")))
            cachedInputTokens = cached;
    }
}

} // namespace tarnwick
