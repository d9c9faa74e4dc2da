#pragma once

#include <QObject>

namespace varnik {

// Keeps a menu opened by a right click open when a second right click follows quickly at the same place.
// The toolkit opens the menu on the second press and then, seeing a double click, hands the menu that double
// click as a press of its own, which closes it or chooses what lies under the pointer. A right double click
// means nothing anywhere in the application, so one that reaches an open popup is dropped.
// One per application, installed on it.
class PopupClickGuard final : public QObject {
    Q_OBJECT
public:
    explicit PopupClickGuard(QObject* parent = nullptr);
    ~PopupClickGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace varnik
