#pragma once

#include <QColor>

namespace varnik {

// Contrast of controls against what they are drawn on (the WCAG ratio: 1 for equal colours, 21 for black
// on white). Outlines and states of controls keep at least `controlMinimum` against their background, small
// text (captions, capsules' labels) at least `textMinimum`.
namespace ControlContrast {

constexpr double controlMinimum = 3.0;
constexpr double textMinimum = 4.5;

double ratio(const QColor& first, const QColor& second);

// What `top`, with its alpha, shows when drawn over the opaque `below`.
QColor over(const QColor& top, const QColor& below);

// The colour nearest `from` on the way to `toward` that has at least `minimum` contrast with `against`;
// `toward` itself when no nearer one has.
QColor reaching(const QColor& from, const QColor& toward, const QColor& against, double minimum);

} // namespace ControlContrast

} // namespace varnik
