#pragma once

#include <QtGlobal>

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

// The height to apply: rounded up to a whole point, at least 1.
qreal appliedHeight(qreal measured);

} // namespace tarnwick
