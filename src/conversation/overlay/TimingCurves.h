#pragma once

#include <QEasingCurve>

namespace tarnwick::TimingCurves {

// The desktop's ease-out and ease-in-ease-out timing curves as cubic Bézier segments.
QEasingCurve easeOut();
QEasingCurve easeInEaseOut();

} // namespace tarnwick::TimingCurves
