// varnik-widget-host: shows Varnik's desktop widgets, drawn by the VarnikWidget plug-in.

#include "Platform/Appearance/DesktopColorScheme.h"
#include "Platform/Appearance/DesktopReduceMotion.h"
#include "Platform/WidgetHosting/WidgetPlugin.h"
#include "VarnikWidget/Host/SystemClockEvents.h"
#include "VarnikWidget/Host/WidgetHostBus.h"
#include "VarnikWidget/Host/WidgetHostController.h"
#include "VarnikWidget/Host/WidgetHostPalette.h"
#include "VarnikWidget/Host/WidgetHostSnapshot.h"
#include "VarnikWidget/Host/WidgetPluginLocator.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLoggingCategory>
#include <QPluginLoader>

#include <cstdio>

using namespace varnik;

int main(int argc, char** argv) {
    // Started from a terminal, the host prints only what needs a person: warnings and errors, named as its
    // own. QT_LOGGING_RULES and QT_MESSAGE_PATTERN still take precedence, to see what it does.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    qSetMessagePattern(QStringLiteral("varnik-widget-host: %{if-category}%{category}: %{endif}%{message}"));
    // Widgets with style sheets follow a later switch of the desktop's colour scheme too.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("varnik-widget-host"));
    QApplication::setApplicationDisplayName(QStringLiteral("Varnik Widgets"));
    QApplication::setQuitOnLastWindowClosed(false);

    const bool snapshot = WidgetHostSnapshot::requested();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // One host per session: a second start leaves the widgets to the first.
    if (!snapshot && bus.isConnected() && !bus.registerService(WidgetHostBus::hostService())) {
        std::fprintf(stderr, "varnik-widget-host is already running\n");
        return 0;
    }

    const QString pluginPath = WidgetPluginLocator::find();
    QPluginLoader loader(pluginPath);
    auto* plugin = pluginPath.isEmpty() ? nullptr : qobject_cast<WidgetPlugin*>(loader.instance());
    if (!plugin) {
        std::fprintf(stderr, "varnik-widget-host: cannot load the widget plug-in %s\n",
                     qPrintable(pluginPath.isEmpty() ? QString::fromLatin1(WidgetPluginLocator::fileName)
                                                     : loader.errorString()));
        return 1;
    }

    DesktopColorScheme scheme(bus);
    WidgetHostPalette::follow(scheme);

    if (snapshot)
        return WidgetHostSnapshot::run(*plugin);

    WidgetHostController::Options options;
    options.bus = bus;
    WidgetHostController controller(*plugin, std::move(options));
    // The faces move less when the desktop asks for it, also when that changes while the host runs.
    DesktopReduceMotion reduceMotion(bus);
    QObject::connect(&reduceMotion, &DesktopReduceMotion::reduceMotionChanged, &controller,
                     &WidgetHostController::setReduceMotion);

    SystemClockEvents clockEvents;
    QObject::connect(&clockEvents, &SystemClockEvents::timeChanged, &controller,
                     &WidgetHostController::onTimeChanged);
    QObject::connect(&controller, &WidgetHostController::lastWidgetRemoved, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    controller.start();
    return app.exec();
}
