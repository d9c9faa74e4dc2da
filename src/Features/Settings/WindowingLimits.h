#pragma once

#include <QString>

#include <optional>

namespace varnik {

// What a session's window system keeps an application from doing with its own windows, said where the
// person sets that behaviour. Wayland compositors place and stack windows themselves and hand the keyboard
// only to a window the person activated.
namespace WindowingLimits {

bool isWayland(const QString& platformName);
// Under the Quick Entry settings: placement, staying on top and taking the keys.
std::optional<QString> quickEntry(const QString& platformName);
// Under the Desktop Board settings: Always on Top.
std::optional<QString> desktopBoard(const QString& platformName);

} // namespace WindowingLimits

} // namespace varnik
