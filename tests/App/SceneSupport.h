#pragma once

// Shared by the scene tests, which draw views in the light and the dark appearance and, when an environment
// variable names a folder, write them there as PNGs for people to review (scripts/screenshots does so).

#include "App/AppStyle.h"
#include "App/AppearanceController.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QTest>

namespace varnik::test {

// The rows "light" and "dark" of a scene test's data function, in the column `dark`.
inline void addAppearanceRows() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Draws from now on as the application draws in this appearance; returns the scene files' suffix.
inline QString useAppearance(bool dark) {
    if (!dynamic_cast<AppStyle*>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
    QApplication::setPalette(dark ? AppearanceController::darkPalette()
                                  : AppearanceController::lightPalette());
    return dark ? QStringLiteral("-dark") : QStringLiteral("-light");
}

struct SceneFrame {
    int margin = 0;
    QPalette::ColorRole background = QPalette::Window;
};

// Writes `base` with `overlays` (pop-ups and panels, which are windows of their own) drawn over it where they
// stand on the screen, as `name`.png into the folder `folderVariable` names; nothing when it is unset. The
// picture grows to hold every overlay. False when the file could not be written.
inline bool saveScene(QWidget& base, const char* folderVariable, const QString& name,
                      const QList<QWidget*>& overlays = {}, SceneFrame frame = {}) {
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        return true;
    QRect area(base.mapToGlobal(QPoint(0, 0)), base.size());
    for (const QWidget* overlay : overlays)
        area = area.united(QRect(overlay->mapToGlobal(QPoint(0, 0)), overlay->size()));
    area.adjust(-frame.margin, -frame.margin, frame.margin, frame.margin);
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(base.palette().color(frame.background));
    QPainter painter(&image);
    painter.drawPixmap(base.mapToGlobal(QPoint(0, 0)) - area.topLeft(), base.grab());
    for (QWidget* overlay : overlays)
        painter.drawPixmap(overlay->mapToGlobal(QPoint(0, 0)) - area.topLeft(), overlay->grab());
    painter.end();
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace varnik::test
