#pragma once

#include <QString>

namespace varnik {

// The application's two windows that the coordinator tracks; the raw values name their scenes.
enum class AppWindowKind { main, desktop };

inline QString rawValue(AppWindowKind kind) {
    return kind == AppWindowKind::main ? QStringLiteral("main") : QStringLiteral("desktop-board");
}

} // namespace varnik
