#pragma once

#include "Features/Common/BoardKeyboardAction.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace varnik {

// The search pane's one-line field. Down, Up, Return and Escape become keyboard intents for the owner
// (the insertion point stays where it is and the text is never cleared by them); every other key edits as
// usual. It takes the focus when it is shown and whenever its window becomes active, and gives it up on a
// click anywhere else in its window.
class NavigationSearchFieldWidget final : public QLineEdit {
    Q_OBJECT
public:
    explicit NavigationSearchFieldWidget(const QString& placeholder, QWidget* parent = nullptr);
    ~NavigationSearchFieldWidget() override;

    std::function<void(const BoardKeyboardAction&)> onKey = [](const BoardKeyboardAction&) {};

    // Takes the focus on the next event-loop turn (when the field is still in the same window then).
    void focusField();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void watchWindow();

    QPointer<QWidget> m_window;
};

} // namespace varnik
