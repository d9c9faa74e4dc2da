#include "App/AlertTitleRoom.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>

namespace varnik {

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
    // Before the alert's own show handling, which fixes its size from its layout's. The room goes to its
    // text, which the alert keeps however often it lays itself out again.
    if (event->type() == QEvent::Show) {
        auto* alert = qobject_cast<QMessageBox*>(watched);
        auto* text = alert ? alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
        if (text && alert->layout()) {
            const auto* icon = alert->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
            const QMargins margins = alert->layout()->contentsMargins();
            const int beside = margins.left() + margins.right() +
                               (icon ? icon->sizeHint().width() + alert->layout()->spacing() : 0);
            text->setMinimumWidth(std::max(titleBarWidth(*alert) - beside, 0));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace varnik
