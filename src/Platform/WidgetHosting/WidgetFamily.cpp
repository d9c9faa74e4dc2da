/*
 * Maps each widget size to its stored name, its translated label and its pixel size through one
 * switch per property, and turns a stored name back into a size by searching all().
 */
#include "Platform/WidgetHosting/WidgetFamily.h"

#include "Shared/Translate.h"

namespace varnik::WidgetFamilies {

QList<WidgetFamily> all() {
    return {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge,
            WidgetFamily::systemExtraLarge};
}

QString name(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall:
        return QStringLiteral("systemSmall");
    case WidgetFamily::systemMedium:
        return QStringLiteral("systemMedium");
    case WidgetFamily::systemLarge:
        return QStringLiteral("systemLarge");
    case WidgetFamily::systemExtraLarge:
        return QStringLiteral("systemExtraLarge");
    }
    return {};
}

// Matches exactly, including case: "systemLarge" is found, "systemlarge" gives none. A family left
// out of all() could be written by name() but not read back here.
std::optional<WidgetFamily> fromName(QStringView text) {
    for (const WidgetFamily family : all()) {
        if (text == name(family))
            return family;
    }
    return std::nullopt;
}

QString displayName(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall:
        return tr("Small");
    case WidgetFamily::systemMedium:
        return tr("Medium");
    case WidgetFamily::systemLarge:
        return tr("Large");
    case WidgetFamily::systemExtraLarge:
        return tr("Extra Large");
    }
    return {};
}

QSize size(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall:
        return {170, 170};
    case WidgetFamily::systemMedium:
        return {364, 170};
    case WidgetFamily::systemLarge:
        return {364, 382};
    case WidgetFamily::systemExtraLarge:
        return {748, 382};
    }
    // Reached only by a value outside the enumeration, which gets the small size rather than an
    // empty one.
    return {170, 170};
}

} // namespace varnik::WidgetFamilies
