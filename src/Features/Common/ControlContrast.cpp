/*
 * Measures contrast from the luminance of two colours and blends one colour toward another by a
 * share from 0 to 1. Flattening a translucent colour and searching for a sufficient contrast both
 * rest on that blend.
 */
#include "Features/Common/ControlContrast.h"

#include <algorithm>
#include <cmath>

namespace varnik::ControlContrast {

namespace {

// Turns an sRGB component into linear light, as luminance needs: 0.5 becomes about 0.214.
double channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Alpha is ignored, so a translucent colour must go through `over` before it is measured.
double luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& toward, double share) {
    const QColor a = from.toRgb();
    const QColor b = toward.toRgb();
    const auto mix = [share](double x, double y) { return x + (y - x) * share; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

} // namespace

double ratio(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The alpha is the share of `top`: black at 0.25 over white gives components of 0.75.
QColor over(const QColor& top, const QColor& below) {
    QColor opaque = mixed(below, top, top.alphaF());
    opaque.setAlphaF(1.0f);
    return opaque;
}

QColor reaching(const QColor& from, const QColor& toward, const QColor& against, double minimum) {
    // Twenty steps are finer than the eye tells apart on a control's outline.
    for (int step = 0; step <= 20; ++step) {
        // Step 0 is `from` itself, so a colour with enough contrast comes back unblended.
        const QColor candidate = mixed(from, toward, step / 20.0);
        if (ratio(candidate, against) >= minimum)
            return candidate;
    }
    return toward;
}

} // namespace varnik::ControlContrast
