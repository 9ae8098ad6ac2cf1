/*
 * Builds every curve as one cubic Bézier segment from the origin to (1, 1), so its two control
 * points alone determine its shape.
 */
#include "conversation/overlay/TimingCurves.h"

#include <QPointF>

namespace tarnwick::TimingCurves {
namespace {

QEasingCurve bezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1.0, 1.0));
    return curve;
}

} // namespace

QEasingCurve easeOut()
{
    return bezier({0.0, 0.0}, {0.58, 1.0});
}

QEasingCurve easeInEaseOut()
{
    return bezier({0.42, 0.0}, {0.58, 1.0});
}

} // namespace tarnwick::TimingCurves
