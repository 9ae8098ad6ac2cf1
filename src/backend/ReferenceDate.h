#pragma once

#include <QDateTime>

#include <compare>
#include <cstdint>

namespace tarnwick {

// A moment as seconds (fractions allowed) since 1 January 2001 00:00:00 UTC, the form in which the
// stored sign-in state keeps its dates.
struct ReferenceDate {
    double seconds = 0;

    static ReferenceDate now();
    // The earliest moment there is (year 1), before every real date.
    static ReferenceDate distantPast();
    static ReferenceDate fromDateTime(const QDateTime& moment);

    // Adding whole seconds cannot overflow: every 64-bit count fits a double's range.
    ReferenceDate addingSeconds(std::int64_t count) const { return {seconds + static_cast<double>(count)}; }

    friend auto operator<=>(const ReferenceDate&, const ReferenceDate&) = default;
};

} // namespace tarnwick
