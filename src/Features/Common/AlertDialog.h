#pragma once

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <vector>

class QAbstractButton;
class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace varnik {

// An alert: a title on its window, a heading and a sentence beside a symbol, and a row of buttons, every text
// shown as plain text. It takes its size from its own layout: the text column is as wide as its longest line
// wants up to a reading measure, never narrower than its heading, its buttons or its title bar as the window
// manager shows it need (within the screen), and as tall as the texts are at that width. A word wider than
// the column (a long name quoted in the sentence) wraps inside itself. It fits itself again when its font or
// style changes.
// The first cancel-role button is the default and has the keyboard when the alert opens, so Return and Escape
// take it; a destructive button shows its role in red and is one Tab away. Each button's action runs once
// the alert has closed; every other way of closing it (Escape, the window's close button) runs the cancel
// button's. It deletes itself when closed; `open()` shows it window-modal without blocking.
class AlertDialog final : public QDialog {
    Q_OBJECT
public:
    struct Button {
        enum class Role { cancel, normal, destructive };
        QString title;
        Role role = Role::normal;
        std::function<void()> action = {};
    };
    struct Content {
        QString title;
        QString message = {};
        std::vector<Button> buttons = {}; // none: "OK" with the cancel role
        QString heading = {};             // none: the title
        QPixmap symbol = {};              // none: the style's warning sign
    };

    AlertDialog(Content content, QWidget* parent);
    // Opens an alert over `parent` once the input already queued has been delivered.
    static AlertDialog* show(QWidget* parent, const QString& title, const QString& message,
                             std::vector<Button> buttons = {});
    using QDialog::show;

    // The button pressed to close it, if one was.
    QAbstractButton* clickedButton() const { return m_clicked; }
    // In the order they were given.
    const std::vector<QPushButton*>& buttons() const { return m_buttons; }
    QString heading() const;
    QString message() const;

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;

private:
    void fitText();

    std::vector<Button> m_choices;
    std::vector<QPushButton*> m_buttons;
    QAbstractButton* m_clicked = nullptr;
    QLabel* m_symbol = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_message = nullptr;
    QString m_headingText; // as given: the labels may show it with breaks inside a long word
    QString m_messageText;
    QDialogButtonBox* m_buttonBox = nullptr;
};

} // namespace varnik
