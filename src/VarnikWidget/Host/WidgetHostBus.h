#pragma once

#include <QString>

namespace varnik::WidgetHostBus {

// The application's broadcast asking widget hosts to reload the timelines of one widget kind.
inline QString reloadPath() {
    return QStringLiteral("/org/varnik/Widgets");
}
inline QString reloadInterface() {
    return QStringLiteral("org.varnik.Widgets");
}
inline QString reloadMember() {
    return QStringLiteral("ReloadTimelines");
}

// The host's own name on the session bus: one host per session.
inline QString hostService() {
    return QStringLiteral("org.varnik.WidgetHost");
}

} // namespace varnik::WidgetHostBus
