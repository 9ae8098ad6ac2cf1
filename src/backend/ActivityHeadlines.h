#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace tarnwick {

// The short headline shown while the model thinks, searches or uses a tool, for an event of the
// answer stream, or nothing when the event says nothing about the model's activity.
std::optional<QString> activityHeadline(std::string_view type, const nlohmann::json& event);

// The headline of an output item's type ("web_search_call", "function_call", ...).
std::optional<QString> activityHeadlineForOutputItemType(std::string_view itemType);

} // namespace tarnwick
