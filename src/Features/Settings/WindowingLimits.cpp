/*
 * Supplies the notes shown about window behaviour that Wayland leaves to the desktop. Each note
 * depends only on the platform name passed in, and on other platforms there is none.
 */
#include "Features/Settings/WindowingLimits.h"

#include "Shared/Translate.h"

namespace varnik::WindowingLimits {

bool isWayland(const QString& platformName) {
    // A prefix test, because Qt has more than one Wayland plugin name: "wayland-egl" counts as
    // well as "wayland".
    return platformName.startsWith(QLatin1String("wayland"));
}

std::optional<QString> quickEntry(const QString& platformName) {
    if (!isWayland(platformName))
        return std::nullopt;
    return tr("On Wayland the desktop decides where the Quick Entry panel opens and whether it stays above "
              "other windows, and it may ask for a click before the panel takes your typing.");
}

std::optional<QString> desktopBoard(const QString& platformName) {
    if (!isWayland(platformName))
        return std::nullopt;
    return tr("On Wayland the desktop decides whether the Desktop Board stays above other windows and where "
              "it opens, so Always on Top and the saved position may have no effect.");
}

} // namespace varnik::WindowingLimits
