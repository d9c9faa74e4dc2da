#include "Features/DesktopBoard/DesktopBoardWindow.h"

#include "App/AppWindowCoordinator.h"
#include "App/ContentUnavailableView.h"
#include "Shared/Translate.h"

#include <QVBoxLayout>

namespace varnik {

DesktopBoardWindow::DesktopBoardWindow(AppWindowCoordinator& windows, bool alwaysOnTop, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_windows(windows)
    , m_alwaysOnTop(alwaysOnTop) {
    setObjectName(QStringLiteral("desktop-board"));
    setWindowTitle(tr("Desktop Board"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, alwaysOnTop);
    resize(AppWindowCoordinator::desktopDefaultSize);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ContentUnavailableView(QStringLiteral("checklist"), tr("Desktop Board"),
                                                 tr("Choose a board to keep on your desktop."), this));
}

bool DesktopBoardWindow::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        m_windows.registerWindow(this, AppWindowKind::desktop, {.desktopAlwaysOnTop = m_alwaysOnTop});
    return QWidget::event(event);
}

} // namespace varnik
