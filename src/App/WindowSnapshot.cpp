/*
 * Draws one of the application's windows into the PNG named by an environment variable and ends
 * the event loop with 0 when the picture was written and 1 when it was not. takeWhenAsked tries a
 * scene first, then a settings tab, then the main window, so the earlier choice wins when several
 * are set. The settings and main windows share grabLater; a scene has a timer of its own, because
 * its window is opened or drawn inside the callback.
 */
#include "App/WindowSnapshot.h"

#include "App/MainWindow.h"
#include "App/VarnikApp.h"
#include "Features/QuickEntry/QuickEntrySceneView.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Features/Settings/SettingsWindow.h"
#include "Shared/Logging.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>
#include <QTimer>

namespace varnik::WindowSnapshot {

namespace {

// The window is also the timer's context object: if it is destroyed within the 300 ms, the
// callback does not run.
void grabLater(QWidget* window, const QString& path) {
    // Give the deferred refreshes a few turns to settle before drawing.
    QTimer::singleShot(300, window, [window, path] {
        const bool saved = window->grab().save(path, "PNG");
        if (!saved)
            qCWarning(logApplication) << "Unable to write the window snapshot";
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

// VARNIK_SNAPSHOT_SETTINGS names a settings tab ("general", "data" ...): that tab is drawn instead.
bool takeSettings(VarnikApp& app, const QString& path) {
    const auto pane = SettingsTab::paneFromRawValue(qEnvironmentVariable("VARNIK_SNAPSHOT_SETTINGS"));
    // False sends takeWhenAsked on to the main window; true stops it there.
    if (!pane)
        return false;
    app.openSettings();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* settings = qobject_cast<SettingsWindow*>(widget)) {
            settings->selectPane(*pane);
            grabLater(settings, path);
            return true;
        }
    }
    QCoreApplication::exit(1);
    return true;
}

} // namespace

void takeWhenAsked(VarnikApp& app) {
    const QString path = qEnvironmentVariable("VARNIK_SNAPSHOT");
    if (path.isEmpty())
        return;
    // Another window than the main one: "quick-entry-todo", "quick-entry-text", "quick-entry-schedule"
    // or "desktop-board".
    const QString scene = qEnvironmentVariable("VARNIK_SNAPSHOT_SCENE");
    if (!scene.isEmpty()) {
        QTimer::singleShot(300, &app, [&app, scene, path] {
            QPixmap image;
            if (scene == QLatin1String("desktop-board")) {
                app.openWindow(AppWindowKind::desktop);
                if (QWidget* desktop = app.windows().desktopWindow()) {
                    // Handles the events pending from opening the window, so that the grab comes
                    // after them.
                    QCoreApplication::processEvents();
                    image = desktop->grab();
                }
            } else if (auto* quickEntry = dynamic_cast<QuickEntryWindow*>(app.quickEntry());
                       quickEntry && scene.startsWith(QLatin1String("quick-entry-"))) {
                image = QuickEntrySceneView::draw(*quickEntry, scene.mid(12));
            }
            // An unknown scene or an absent window leaves the image null, which ends with 1.
            const bool saved = !image.isNull() && image.save(path, "PNG");
            if (!saved)
                qCWarning(logApplication) << "Unable to write the window snapshot";
            QCoreApplication::exit(saved ? 0 : 1);
        });
        return;
    }
    if (takeSettings(app, path))
        return;
    const QString size = qEnvironmentVariable("VARNIK_SNAPSHOT_SIZE", QStringLiteral("900x600"));
    MainWindow* window = app.mainWindow();
    if (!window) {
        QCoreApplication::exit(1);
        return;
    }
    if (size == QLatin1String("minimum")) {
        // The larger of the two is taken for width and height separately: a hint of 700x500 and a
        // minimum of 800x400 give 800x500.
        window->resize(window->minimumSizeHint().expandedTo(window->minimumSize()));
    } else {
        const QStringList parts = size.split(QLatin1Char('x'));
        // "1200x800" splits into 1200 and 800; a text that does not split into two parts leaves
        // the window at its own size.
        if (parts.size() == 2)
            window->resize(parts[0].toInt(), parts[1].toInt());
    }
    grabLater(window, path);
}

} // namespace varnik::WindowSnapshot
