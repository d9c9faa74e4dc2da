#pragma once

// Shared by the scene tests that show a board page: letting the page settle, and writing what it shows as a
// PNG for people to review.

#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardView.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace varnik::test {

// Runs the queued refreshes and builds the rows the page shows.
inline void settleBoardPage(BoardView& page) {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
    page.content().syncNow();
    QCoreApplication::processEvents();
}

// Writes the page, with an overlay such as a popover drawn over it, as `name`.png into the folder the
// environment variable names; nothing when it is unset. A popover may reach past the page: the picture grows
// to hold both. False when the file could not be written.
inline bool saveBoardPageScene(QWidget& page, const char* folderVariable, const QString& name,
                               QWidget* overlay = nullptr) {
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        return true;
    const QRect overlayArea = overlay ? QRect(page.mapFromGlobal(overlay->pos()), overlay->size()) : QRect();
    const QRect area = page.rect().united(overlayArea);
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(page.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(-area.topLeft(), page.grab());
    if (overlay)
        painter.drawPixmap(overlayArea.topLeft() - area.topLeft(), overlay->grab());
    painter.end();
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace varnik::test
