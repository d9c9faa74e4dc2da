#pragma once

#include "Platform/WidgetHosting/WidgetFace.h"
#include "Platform/WidgetHosting/WidgetFamily.h"

#include <QPointer>

namespace varnik {

class TodoWidgetView;

// The board widget's face as the host sees it: the view, and its requests turned into host calls.
class TodoWidgetFace final : public WidgetFace {
public:
    static QString completeIntent() { return QStringLiteral("CompleteTodoIntent"); }

    explicit TodoWidgetFace(WidgetFamily family);
    ~TodoWidgetFace() override;

    QObject* view() override;
    void show(const WidgetTimelineEntryPointer& entry) override;
    void setReduceMotion(bool reduce) override;

private:
    QPointer<TodoWidgetView> m_view;
};

} // namespace varnik
