#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace tarnwick {

// Lenient member lookup for events whose shape varies: the member `key` when `json` is an object
// that has it, else nullptr. Null-safe, so lookups chain.
inline const nlohmann::json* jsonMember(const nlohmann::json* json, std::string_view key)
{
    if (!json || !json->is_object())
        return nullptr;
    const auto& members = json->get_ref<const nlohmann::json::object_t&>();
    const auto found = members.find(key);
    return found == members.end() ? nullptr : &found->second;
}

// Like jsonMember(), but only an object member counts.
inline const nlohmann::json* jsonObjectMember(const nlohmann::json* json, std::string_view key)
{
    const nlohmann::json* value = jsonMember(json, key);
    return value && value->is_object() ? value : nullptr;
}

// Like jsonMember(), but only a string member counts.
inline const std::string* jsonStringMember(const nlohmann::json* json, std::string_view key)
{
    const nlohmann::json* value = jsonMember(json, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

} // namespace tarnwick
