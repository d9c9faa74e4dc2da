/*
 * Builds the easing curves for list animations and holds the process-wide reduced-motion flag in
 * one plain variable.
 */
#include "Shared/ListMotion.h"

#include <QPointF>

namespace varnik {

namespace {

// Main thread only, like every list that reads it.
bool reducedMotion = false;

QEasingCurve cubicBezier(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The spline starts at (0, 0) implicitly, so ending at (1, 1) makes one segment span the
    // animation.
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

QEasingCurve ListMotion::list() {
    return cubicBezier(QPointF(0.23, 1), QPointF(0.32, 1));
}

QEasingCurve ListMotion::easeOut() {
    return cubicBezier(QPointF(0, 0), QPointF(0.58, 1));
}

bool ListMotion::isReduced() {
    return reducedMotion;
}

void ListMotion::setReduced(bool reduced) {
    reducedMotion = reduced;
}

} // namespace varnik
