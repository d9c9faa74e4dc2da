#pragma once

#include "Platform/WidgetHosting/WidgetFamily.h"

#include <QColor>

namespace varnik {

// The board widget's measures, which differ between the medium size and the others.
struct TodoWidgetMetrics {
    int mainSpacing;
    int headerBottomPadding;
    int iconSize;
    int boardNameFontSize;
    int rowSpacing;
    int rowVerticalPadding;
    int buttonHeight;
    int columns;
    // Medium shows the short date at the trailing end of the header; the others the long date under the name.
    bool trailingDate;

    static TodoWidgetMetrics of(WidgetFamily family);

    static constexpr int padding = 12;
    static constexpr int captionFontSize = 11; // caption2 + 1
    static constexpr int rowFontSize = 12;     // subheadline + 1
    static constexpr int headlineFontSize = 14;
    static QColor green() { return QColor(0x34, 0xc7, 0x59); }
    static QColor red() { return QColor(0xff, 0x3b, 0x30); }
};

} // namespace varnik
