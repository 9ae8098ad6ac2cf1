#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace tarnwick {

// A token count as the backend may send it: an integer, a floating-point number (truncated toward
// zero) or a string of decimal digits with an optional sign. Anything else, a missing value
// (nullptr), and any number that is not finite or lies outside the signed 64-bit range give nothing.
std::optional<std::int64_t> usageInt(const nlohmann::json* value);

// Reads "input_tokens" and "input_tokens_details.cached_tokens" of a usage object; a count that is
// missing or does not convert leaves its counter as it was.
void readUsage(const nlohmann::json& usage, std::optional<std::int64_t>& inputTokens,
    std::optional<std::int64_t>& cachedInputTokens);

} // namespace tarnwick
