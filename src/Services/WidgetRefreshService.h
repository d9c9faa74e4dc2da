#pragma once

#include <QString>

namespace varnik {

// The one place that asks the widget host to rebuild the board-todos widget's timelines.
class WidgetRefreshService {
public:
    WidgetRefreshService() = delete;

    // The widget kind the request names.
    static QString todoWidgetKind() { return QStringLiteral("Varnik.BoardTodos"); }
    // Where the request is broadcast on the session bus.
    static QString busPath() { return QStringLiteral("/org/varnik/Widgets"); }
    static QString busInterface() { return QStringLiteral("org.varnik.Widgets"); }
    static QString busMember() { return QStringLiteral("ReloadTimelines"); }

    // Files one reload request for the todo widgets and returns at once. Without a session bus the request
    // simply reaches no host; that is not a failure.
    static void reloadTodoWidgets();

    // How many requests this process has filed, so tests can observe them without a bus.
    static int reloadRequestCountForTesting();
};

} // namespace varnik
