#pragma once

#include <QAbstractButton>

namespace varnik {

// The round completion control of a todo: an empty circle, or a green filled check once completed. A circle
// 14 across in a frame of 22 at every text size, like the row's other small buttons.
class TodoCompletionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TodoCompletionButton(QWidget* parent = nullptr);

    void setCompleted(bool completed);
    bool isCompleted() const { return m_completed; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_completed = false;
};

} // namespace varnik
