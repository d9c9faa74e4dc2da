#pragma once

#include <QDateTime>

#include <memory>

namespace varnik {

// One entry of a widget's timeline. The host keeps and hands back entries without looking inside; only the
// plug-in that made an entry reads its contents.
class WidgetTimelineEntry {
public:
    virtual ~WidgetTimelineEntry() = default;
    // The moment the entry stands for.
    virtual QDateTime date() const = 0;
};

using WidgetTimelineEntryPointer = std::shared_ptr<const WidgetTimelineEntry>;

} // namespace varnik
