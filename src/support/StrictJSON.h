#pragma once

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace tarnwick::json {

// Thrown when bytes are not JSON or a value does not have the shape a decoder expects. The
// message is the text users see for undecodable data.
class DecodingError final : public std::runtime_error {
public:
    enum class Kind { notJSON, missing, wrongType };

    explicit DecodingError(Kind kind);
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// Parses bytes as one JSON document; throws DecodingError(notJSON) otherwise.
nlohmann::json parse(QByteArrayView bytes);

// A number as a signed 64-bit integer when it is whole and within range; nothing otherwise.
std::optional<std::int64_t> wholeInt64(double number);
// Likewise for a JSON value: an integer in range or a whole floating-point number; nothing for
// other numbers and for values that are not numbers.
std::optional<std::int64_t> wholeInt64(const nlohmann::json& value);

// Value conversions: each throws DecodingError(wrongType) when the value has another JSON type.
// Integers accept whole-valued numbers in range; doubles accept any number.
template <typename T> T as(const nlohmann::json& value);

template <> QString as<QString>(const nlohmann::json& value);
template <> bool as<bool>(const nlohmann::json& value);
template <> std::int64_t as<std::int64_t>(const nlohmann::json& value);
template <> double as<double>(const nlohmann::json& value);

// The member `key` of an object. A missing key or a null value throws DecodingError(missing);
// a value of another type throws DecodingError(wrongType), as does a value that is not an object.
template <typename T> T required(const nlohmann::json& object, std::string_view key);

// Like required(), but a missing key or a null value gives no value.
template <typename T> std::optional<T> optional(const nlohmann::json& object, std::string_view key);

// The member `key` as raw JSON, or nullptr when missing or null; throws when `object` is no object.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);
// The member `key` as raw JSON; throws like required().
const nlohmann::json& requiredMember(const nlohmann::json& object, std::string_view key);

template <typename T> std::optional<T> optional(const nlohmann::json& object, std::string_view key)
{
    if (const nlohmann::json* value = member(object, key))
        return as<T>(*value);
    return std::nullopt;
}

template <typename T> T required(const nlohmann::json& object, std::string_view key)
{
    return as<T>(requiredMember(object, key));
}

} // namespace tarnwick::json
