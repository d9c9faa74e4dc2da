#include "Features/Settings/SettingsWindow.h"

#include "App/ContentUnavailableView.h"
#include "Shared/Translate.h"

#include <QVBoxLayout>

namespace varnik {

SettingsWindow::SettingsWindow(bool hasStore, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(tr("Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(defaultSize);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ContentUnavailableView(
        QStringLiteral("gearshape"), tr("Settings"),
        hasStore ? tr("General, Quick Entry, Desktop Board and Data settings appear here.")
                 : tr("Settings that need your data are unavailable."),
        this));
}

} // namespace varnik
