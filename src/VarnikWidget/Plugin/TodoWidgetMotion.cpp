/*
 * Builds both easing curves as a single cubic Bezier segment that ends at (1, 1), so the two
 * control points are what sets them apart.
 */
#include "VarnikWidget/Plugin/TodoWidgetMotion.h"

#include <QPointF>

namespace varnik {

namespace {

QEasingCurve cubicBezier(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

QEasingCurve TodoWidgetMotion::list() {
    return cubicBezier(QPointF(0.23, 1), QPointF(0.32, 1));
}

QEasingCurve TodoWidgetMotion::easeOut() {
    return cubicBezier(QPointF(0, 0), QPointF(0.58, 1));
}

} // namespace varnik
