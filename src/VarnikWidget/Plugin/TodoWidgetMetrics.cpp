/*
 * Fills the measures from two tests: whether the family is medium, which decides spacing, fonts
 * and the date's place, and whether it is extra large, which alone gives two columns.
 */
#include "VarnikWidget/Plugin/TodoWidgetMetrics.h"

namespace varnik {

TodoWidgetMetrics TodoWidgetMetrics::of(WidgetFamily family) {
    const bool medium = family == WidgetFamily::systemMedium;
    return {
        .mainSpacing = medium ? 2 : 6,
        .headerBottomPadding = medium ? 4 : 2,
        .iconSize = medium ? 24 : 32,
        .boardNameFontSize = medium ? headlineFontSize : 16,
        .rowSpacing = medium ? 2 : 6,
        .rowVerticalPadding = medium ? 0 : 1,
        .buttonHeight = medium ? 20 : 24,
        .columns = family == WidgetFamily::systemExtraLarge ? 2 : 1,
        .trailingDate = medium,
    };
}

} // namespace varnik
