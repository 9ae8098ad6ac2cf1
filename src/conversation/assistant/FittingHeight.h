#pragma once

#include <QtGlobal>

#include <functional>

namespace tarnwick {

// What the answer view remembers of its last kept measurement.
struct MeasuredValues {
    qreal width = 0;
    qreal height = 1;
    qreal fontSize = 0;
};

// Measuring is needed when the width moved by more than 0.5 or the font size by more than 0.01;
// a new text is measured because its rendering changed.
bool needsMeasuring(const MeasuredValues& last, qreal width, qreal fontSize);

// Up to four measuring passes: the first of two passes within 0.5 of each other wins; after the
// fourth pass its result is kept when it still moved by more than 0.5.
qreal settledHeight(const std::function<qreal()>& measurePass);

// The height to apply: rounded up to a whole point, at least 1.
qreal appliedHeight(qreal measured);

} // namespace tarnwick
