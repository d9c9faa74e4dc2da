#pragma once

#include "Platform/WidgetHosting/WidgetFamily.h"

namespace varnik {

// What the host tells the plug-in about the place an entry is for.
struct WidgetContext {
    WidgetFamily family = WidgetFamily::systemSmall;
    // Shown in a gallery or a preview rather than on the desktop.
    bool isPreview = false;
};

} // namespace varnik
