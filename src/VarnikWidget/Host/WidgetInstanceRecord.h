#pragma once

#include "Platform/WidgetHosting/WidgetConfiguration.h"
#include "Platform/WidgetHosting/WidgetFamily.h"

#include <QPoint>
#include <QString>

#include <optional>

namespace varnik {

// One widget on the desktop as the host remembers it.
struct WidgetInstanceRecord {
    QString id;
    WidgetFamily family = WidgetFamily::systemMedium;
    // Top-left corner on the desktop; absent until the widget was placed.
    std::optional<QPoint> position;
    WidgetConfiguration configuration;

    friend bool operator==(const WidgetInstanceRecord&, const WidgetInstanceRecord&) = default;
};

} // namespace varnik
