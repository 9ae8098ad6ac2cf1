#include "conversation/assistant/FittingHeight.h"

#include <cmath>

namespace tarnwick {

bool needsMeasuring(const MeasuredValues& last, qreal width, qreal fontSize)
{
    return std::abs(width - last.width) > 0.5 || std::abs(fontSize - last.fontSize) > 0.01;
}

qreal settledHeight(const std::function<qreal()>& measurePass)
{
    constexpr int maximumPasses = 4;
    qreal previous = measurePass();
    for (int pass = 2; pass <= maximumPasses; ++pass) {
        const qreal current = measurePass();
        if (std::abs(current - previous) <= 0.5)
            return previous;
        previous = current;
    }
    return previous;
}

qreal appliedHeight(qreal measured)
{
    return std::max<qreal>(1, std::ceil(measured));
}

} // namespace tarnwick
