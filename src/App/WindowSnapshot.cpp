#include "App/WindowSnapshot.h"

#include "App/MainWindow.h"
#include "App/VarnikApp.h"
#include "Shared/Logging.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTimer>

namespace varnik::WindowSnapshot {

void takeWhenAsked(VarnikApp& app) {
    const QString path = qEnvironmentVariable("VARNIK_SNAPSHOT");
    if (path.isEmpty())
        return;
    const QString size = qEnvironmentVariable("VARNIK_SNAPSHOT_SIZE", QStringLiteral("900x600"));
    MainWindow* window = app.mainWindow();
    if (!window) {
        QCoreApplication::exit(1);
        return;
    }
    if (size == QLatin1String("minimum")) {
        window->resize(window->minimumSizeHint().expandedTo(window->minimumSize()));
    } else {
        const QStringList parts = size.split(QLatin1Char('x'));
        if (parts.size() == 2)
            window->resize(parts[0].toInt(), parts[1].toInt());
    }
    // Give the deferred refreshes a few turns to settle before drawing.
    QTimer::singleShot(300, window, [window, path] {
        const bool saved = window->grab().save(path, "PNG");
        if (!saved)
            qCWarning(logApplication) << "Unable to write the window snapshot";
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace varnik::WindowSnapshot
