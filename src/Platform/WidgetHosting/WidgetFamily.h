#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

namespace varnik {

// The sizes a desktop widget comes in.
enum class WidgetFamily { systemSmall, systemMedium, systemLarge, systemExtraLarge };

namespace WidgetFamilies {

QList<WidgetFamily> all();
// The stable name kept in settings files ("systemSmall" …).
QString name(WidgetFamily family);
std::optional<WidgetFamily> fromName(QStringView name);
// The name people see in menus ("Small", "Medium", "Large", "Extra Large").
QString displayName(WidgetFamily family);
// The widget's size on the desktop, in device-independent pixels.
QSize size(WidgetFamily family);

} // namespace WidgetFamilies

} // namespace varnik
