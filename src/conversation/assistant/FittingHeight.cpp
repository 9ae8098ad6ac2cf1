/*
 * Decides when a height must be measured again and rounds the result.
 */
#include "conversation/assistant/FittingHeight.h"

#include <cmath>

namespace tarnwick {

bool needsMeasuring(const MeasuredValues& last, qreal width, qreal fontSize)
{
    return std::abs(width - last.width) > 0.5 || std::abs(fontSize - last.fontSize) > 0.01;
}

qreal appliedHeight(qreal measured)
{
    // So 40.2 becomes 41, and 0 becomes 1.
    return std::max<qreal>(1, std::ceil(measured));
}

} // namespace tarnwick
