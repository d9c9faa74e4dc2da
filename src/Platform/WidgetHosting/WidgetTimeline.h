#pragma once

#include "Platform/WidgetHosting/WidgetTimelineEntry.h"

#include <QDateTime>

namespace varnik {

// What a plug-in answers to a timeline request: the entry to show now, and when to ask again.
struct WidgetTimeline {
    WidgetTimelineEntryPointer entry;
    // The host asks for a new timeline once this moment has passed.
    QDateTime reloadAfter;
};

} // namespace varnik
