#include "App/LaunchArguments.h"
#include "App/MainWindow.h"
#include "App/SingleInstance.h"
#include "App/VarnikApp.h"
#include "App/WindowSnapshot.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char** argv) {
    // Started from a terminal, Varnik prints only what needs a person: warnings and errors. What it does
    // (info) and its debugging lines stay quiet unless QT_LOGGING_RULES, which takes precedence, asks for
    // them.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    {
        // A later start (a desktop shortcut running `varnik --quick-entry`) hands its arguments to the
        // running application before it loads widgets, styles or the store.
        const QCoreApplication core(argc, argv);
        if (varnik::SingleInstance::handOverBeforeStart(
                varnik::LaunchArguments::parse(QCoreApplication::arguments().mid(1))))
            return 0;
    }
    varnik::VarnikApp::prepareProcess();
    QApplication application(argc, argv);
    varnik::VarnikApp::configureApplication();

    const auto arguments = varnik::LaunchArguments::parse(QApplication::arguments().mid(1));
    varnik::SingleInstance instance;
    if (instance.claim() == varnik::SingleInstance::Role::secondary)
        return instance.forward(arguments) ? 0 : 1;

    varnik::VarnikApp app({});
    QObject::connect(&instance, &varnik::SingleInstance::argumentsReceived, &app,
                     [&app](const varnik::LaunchArguments& received) { app.handle(received); });
    app.finishLaunching();
    if (!arguments.isEmpty())
        app.handle(arguments);
    varnik::WindowSnapshot::takeWhenAsked(app);
    return QApplication::exec();
}
