#pragma once

#include <QMessageBox>

namespace varnik {

// The board view's alert for a failed action: "Unable to Complete Action", the error's sentence as plain
// text and one "OK" button. Opened window-modal without blocking; it deletes itself when closed.
class BoardErrorDialog final : public QMessageBox {
    Q_OBJECT
public:
    BoardErrorDialog(const QString& message, QWidget* parent);

    static BoardErrorDialog* open(const QString& message, QWidget* parent);
};

} // namespace varnik
