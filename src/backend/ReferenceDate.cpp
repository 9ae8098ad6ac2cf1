/*
 * Creates moments on the 2001-based scale from Qt's Unix milliseconds.
 */
#include "backend/ReferenceDate.h"

namespace tarnwick {

namespace {

// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr double referenceEpochMilliseconds = 978307200000.0;

} // namespace

ReferenceDate ReferenceDate::now()
{
    return fromDateTime(QDateTime::currentDateTimeUtc());
}

ReferenceDate ReferenceDate::distantPast()
{
    return {-63114076800.0};
}

ReferenceDate ReferenceDate::fromDateTime(const QDateTime& moment)
{
    // For example, 978307201500 ms becomes 1.5 seconds, and moments before 2001 become negative.
    return {(static_cast<double>(moment.toMSecsSinceEpoch()) - referenceEpochMilliseconds) / 1000.0};
}

} // namespace tarnwick
