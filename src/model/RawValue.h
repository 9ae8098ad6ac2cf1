#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace tarnwick {

template <typename E> struct RawValueCase {
    E value;
    QStringView raw;
};

// Specialised once per enumeration with a string raw value:
//     template <> struct RawValues<E> { static constexpr std::array cases{RawValueCase<E>{...}, ...}; };
// The order of `cases` is the enumeration's case order.
template <typename E> struct RawValues;

template <typename E>
concept RawValueEnum = std::is_enum_v<E> && requires
{
    RawValues<E>::cases.size();
};

template <RawValueEnum E> constexpr auto allCases()
{
    constexpr auto& table = RawValues<E>::cases;
    std::array<E, table.size()> cases {};
    for (std::size_t i = 0; i < table.size(); ++i)
        cases[i] = table[i].value;
    return cases;
}

template <RawValueEnum E> QString rawValue(E value)
{
    for (const auto& row : RawValues<E>::cases) {
        if (row.value == value)
            return row.raw.toString();
    }
    return {};
}

// Exact, case-sensitive comparison; any other text gives no value.
template <RawValueEnum E> std::optional<E> fromRawValue(QStringView raw)
{
    for (const auto& row : RawValues<E>::cases) {
        if (row.raw == raw)
            return row.value;
    }
    return std::nullopt;
}

} // namespace tarnwick
