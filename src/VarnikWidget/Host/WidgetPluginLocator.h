#pragma once

#include <QString>
#include <QStringList>

namespace varnik {

// Where the host looks for the widget plug-in: $VARNIK_WIDGET_PLUGIN when set, then beside the host's own
// program (a build tree), then the installed plug-in folder.
namespace WidgetPluginLocator {

inline constexpr char fileName[] = "VarnikWidget.so";

QStringList candidates(const QString& applicationDir, const QString& environmentOverride);
// The first candidate that exists; empty when none does.
QString find();

} // namespace WidgetPluginLocator

} // namespace varnik
