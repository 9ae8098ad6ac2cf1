/*
 * Reads JSON without lenient conversions: whatever does not fit becomes a DecodingError or an
 * empty optional, never a default value. parse() gives the document, member() and requiredMember()
 * pick values from objects, and the as() specialisations check the type before they convert. Both
 * integer paths meet in wholeInt64(), which refuses instead of rounding or wrapping.
 */
#include "support/StrictJSON.h"

#include <cmath>
#include <limits>

namespace tarnwick::json {

namespace {

const char* messageFor(DecodingError::Kind kind)
{
    switch (kind) {
    case DecodingError::Kind::missing:
        return "The data couldn't be read because it is missing.";
    case DecodingError::Kind::notJSON:
    case DecodingError::Kind::wrongType:
        break;
    }
    // Stands after the switch, so bad JSON and a wrong type share one text; kind() still tells
    // them apart.
    return "The data couldn't be read because it isn't in the correct format.";
}

[[noreturn]] void throwWrongType()
{
    throw DecodingError(DecodingError::Kind::wrongType);
}

} // namespace

DecodingError::DecodingError(Kind kind) : std::runtime_error(messageFor(kind)), m_kind(kind)
{
}

nlohmann::json parse(QByteArrayView bytes)
{
    // The last argument turns off the library's own exceptions, so bad input comes back as a
    // discarded value.
    auto value = nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (value.is_discarded())
        throw DecodingError(DecodingError::Kind::notJSON);
    return value;
}

template <> QString as<QString>(const nlohmann::json& value)
{
    if (!value.is_string())
        throwWrongType();
    const auto& text = value.get_ref<const std::string&>();
    // The size is passed along, so text with an embedded NUL character is not cut short.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <> bool as<bool>(const nlohmann::json& value)
{
    if (!value.is_boolean())
        throwWrongType();
    return value.get<bool>();
}

std::optional<std::int64_t> wholeInt64(double number)
{
    // 2^63 is exactly representable; every whole value below it in magnitude fits.
    constexpr double limit = 9223372036854775808.0;
    // 3.0 gives 3, 3.5 nothing. -2^63 is accepted but 2^63 is not, as the largest signed value is
    // 2^63 - 1. The cast below is undefined outside this range.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -limit || number >= limit)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

std::optional<std::int64_t> wholeInt64(const nlohmann::json& value)
{
    // Must come before is_number_integer(), which is true for unsigned values as well:
    // 9223372036854775808 would otherwise wrap to a negative number.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    // Numbers written like 5.0 or 1e3 arrive here and give 5 and 1000.
    if (value.is_number_float())
        return wholeInt64(value.get<double>());
    return std::nullopt;
}

template <> std::int64_t as<std::int64_t>(const nlohmann::json& value)
{
    if (const std::optional<std::int64_t> number = wholeInt64(value))
        return *number;
    throwWrongType();
}

template <> double as<double>(const nlohmann::json& value)
{
    if (!value.is_number())
        throwWrongType();
    // Integers beyond 2^53 in magnitude may be rounded here.
    return value.get<double>();
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        throwWrongType();
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    // Points into `object`, so it holds only while that value lives unchanged.
    return &*found;
}

const nlohmann::json& requiredMember(const nlohmann::json& object, std::string_view key)
{
    if (const nlohmann::json* value = member(object, key))
        return *value;
    throw DecodingError(DecodingError::Kind::missing);
}

} // namespace tarnwick::json
