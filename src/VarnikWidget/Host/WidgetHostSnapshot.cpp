/*
 * Draws one widget face or the edit dialog into an image file and turns the outcome into a process
 * exit code. The environment chooses everything: whether to draw at all, the scene, the appearance
 * and the board. The palette and the plug-in's process set-up come before any widget is made, so
 * the picture is drawn with both in place.
 */
#include "VarnikWidget/Host/WidgetHostSnapshot.h"

#include "Platform/WidgetHosting/WidgetPlugin.h"
#include "VarnikWidget/Host/WidgetEditDialog.h"
#include "VarnikWidget/Host/WidgetHostPalette.h"

#include <QApplication>
#include <QUuid>
#include <QWidget>

#include <cstdio>

namespace varnik::WidgetHostSnapshot {

namespace {

std::optional<WidgetFamily> familyOf(const QString& scene) {
    if (scene == QLatin1String("small"))
        return WidgetFamily::systemSmall;
    if (scene == QLatin1String("medium"))
        return WidgetFamily::systemMedium;
    if (scene == QLatin1String("large"))
        return WidgetFamily::systemLarge;
    if (scene == QLatin1String("extra-large"))
        return WidgetFamily::systemExtraLarge;
    return std::nullopt;
}

// The events run twice so that work queued during the first pass is also done before the grab. The
// image format follows from the suffix of the path.
bool saved(QWidget& widget, const QString& path) {
    widget.show();
    QApplication::processEvents();
    QApplication::processEvents();
    return widget.grab().save(path);
}

} // namespace

bool requested() {
    return !qEnvironmentVariableIsEmpty("VARNIK_SNAPSHOT");
}

int run(WidgetPlugin& plugin) {
    const QString path = qEnvironmentVariable("VARNIK_SNAPSHOT");
    const QString scene = qEnvironmentVariable("VARNIK_SNAPSHOT_SCENE", QStringLiteral("medium"));
    QApplication::setPalette(qEnvironmentVariable("VARNIK_SNAPSHOT_APPEARANCE") == QLatin1String("dark")
                                 ? WidgetHostPalette::dark()
                                 : WidgetHostPalette::light());
    plugin.prepareProcess();

    bool ok = false;
    // The board named by VARNIK_SNAPSHOT_BOARD, else the Inbox. A name no board has stands for a widget whose
    // board was deleted.
    WidgetConfiguration configuration;
    const QString board = qEnvironmentVariable("VARNIK_SNAPSHOT_BOARD");
    if (!board.isEmpty()) {
        // A fresh UUID belongs to no board, so this choice stands for a deleted one unless a title
        // below matches. If several boards share the title, the last one listed wins.
        configuration.choice = WidgetChoice{QUuid::createUuid().toString(QUuid::WithoutBraces), board};
        if (const auto choices = plugin.suggestedChoices()) {
            for (const WidgetChoice& choice : *choices) {
                if (choice.title == board)
                    configuration.choice = choice;
            }
        }
    }

    if (const auto family = familyOf(scene)) {
        std::unique_ptr<WidgetFace> face = plugin.makeFace(*family);
        auto* view = qobject_cast<QWidget*>(face->view());
        face->show(plugin.timeline(configuration, {.family = *family}).entry);
        // A face whose view is no QWidget counts as a failure, just like a picture that could not
        // be written.
        ok = view && saved(*view, path);
    } else if (scene == QLatin1String("edit")) {
        // The dialog is shown by saved and not run with exec, so nothing waits for a person to
        // close it.
        WidgetEditDialog dialog(QString(), plugin, configuration);
        ok = saved(dialog, path);
    }
    // An unknown scene name ends here too, as neither branch above has set ok.
    if (!ok)
        std::fprintf(stderr, "varnik-widget-host: could not draw the scene %s\n", qPrintable(scene));
    return ok ? 0 : 1;
}

} // namespace varnik::WidgetHostSnapshot
