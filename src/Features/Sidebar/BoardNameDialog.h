#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace varnik {

// The "New Board" and "Rename Board" dialogs: a message, one "Board name" field and Cancel beside the
// button that accepts, which stays disabled while the name is nothing but white space. Opened with open();
// the chosen name arrives through nameChosen.
class BoardNameDialog final : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString message;
        QString acceptButton;
    };

    BoardNameDialog(const Texts& texts, const QString& name, QWidget* parent = nullptr);

    QLineEdit& field() { return *m_field; }
    QPushButton& acceptButton() { return *m_accept; }

Q_SIGNALS:
    void nameChosen(const QString& name);

private:
    QLineEdit* m_field = nullptr;
    QPushButton* m_accept = nullptr;
};

} // namespace varnik
