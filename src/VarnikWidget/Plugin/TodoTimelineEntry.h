#pragma once

#include "Platform/WidgetHosting/WidgetTimelineEntry.h"
#include "VarnikWidget/Plugin/TodoWidgetEntry.h"

namespace varnik {

// A board widget entry as the host carries it.
class TodoTimelineEntry final : public WidgetTimelineEntry {
public:
    explicit TodoTimelineEntry(TodoWidgetEntry entry)
        : m_entry(std::move(entry)) {}

    QDateTime date() const override { return dateTimeFromTimestamp(m_entry.date); }
    const TodoWidgetEntry& entry() const { return m_entry; }

private:
    TodoWidgetEntry m_entry;
};

} // namespace varnik
