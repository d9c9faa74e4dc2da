#include "App/AlertTitleRoom.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

namespace varnik {

namespace {

// Marks an alert that already has the room, so that showing it again adds none.
constexpr char roomProperty[] = "varnikTitleRoom";

} // namespace

AlertTitleRoom::AlertTitleRoom(QObject* parent)
    : QObject(parent) {
    qApp->installEventFilter(this);
}

AlertTitleRoom::~AlertTitleRoom() {
    qApp->removeEventFilter(this);
}

int AlertTitleRoom::titleBarWidth(const QMessageBox& alert) {
    // The title as the platform hands it to the window manager, which draws it in a bold face of about the
    // application's size; the icon and the buttons of the bar take about six lines' height beside it.
    QString title = alert.windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    if (!name.isEmpty() && !title.endsWith(name))
        title += QStringLiteral(" \u2014 ") + name;
    QFont font = alert.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int wanted = metrics.horizontalAdvance(title) + 6 * metrics.height();
    const QScreen* screen = alert.screen() ? alert.screen() : QGuiApplication::primaryScreen();
    return screen ? std::min(wanted, screen->availableGeometry().width() * 9 / 10) : wanted;
}

bool AlertTitleRoom::eventFilter(QObject* watched, QEvent* event) {
    // Before the alert's own show handling, which fixes its size from its layout's.
    if (event->type() == QEvent::Show) {
        auto* alert = qobject_cast<QMessageBox*>(watched);
        auto* grid = alert ? qobject_cast<QGridLayout*>(alert->layout()) : nullptr;
        if (grid && !alert->property(roomProperty).toBool()) {
            alert->setProperty(roomProperty, true);
            const QMargins margins = grid->contentsMargins();
            grid->addItem(new QSpacerItem(titleBarWidth(*alert) - margins.left() - margins.right(), 0,
                                          QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace varnik
