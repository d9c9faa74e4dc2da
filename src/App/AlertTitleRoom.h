#pragma once

#include <QObject>

class QMessageBox;

namespace varnik {

// Makes every alert wide enough for its whole title as the window manager shows it. An alert sizes itself
// for its texts and for its bare title in a small font, while the title bar shows the title followed by the
// application's name, in the window manager's font, beside its icon and buttons: a short text cut the
// title off ("Entry too … e — Varnik"). One per application, installed on it.
class AlertTitleRoom final : public QObject {
    Q_OBJECT
public:
    explicit AlertTitleRoom(QObject* parent = nullptr);
    ~AlertTitleRoom() override;

    // The width an alert needs for its title bar, never wider than the screen it shows on allows.
    static int titleBarWidth(const QMessageBox& alert);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace varnik
