/*
 * Builds the list of paths where the plug-in may lie and takes the first that is a file, so list
 * order is preference.
 */
#include "VarnikWidget/Host/WidgetPluginLocator.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifndef VARNIK_WIDGET_PLUGIN_INSTALL_DIR
#define VARNIK_WIDGET_PLUGIN_INSTALL_DIR "/usr/local/lib/varnik"
#endif

namespace varnik::WidgetPluginLocator {

QStringList candidates(const QString& applicationDir, const QString& environmentOverride) {
    // An override replaces the whole list: when it names no file, find() returns empty and tries
    // nowhere else.
    if (!environmentOverride.isEmpty())
        return {environmentOverride};
    const QString name = QString::fromLatin1(fileName);
    return {applicationDir + QLatin1Char('/') + name,
            QStringLiteral(VARNIK_WIDGET_PLUGIN_INSTALL_DIR) + QLatin1Char('/') + name};
}

QString find() {
    for (const QString& path :
         candidates(QCoreApplication::applicationDirPath(), qEnvironmentVariable("VARNIK_WIDGET_PLUGIN"))) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace varnik::WidgetPluginLocator
