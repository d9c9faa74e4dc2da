#pragma once

#include <QAbstractButton>

namespace varnik {

// The round completion control of a todo: an empty circle, or a green filled check once completed.
class TodoCompletionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TodoCompletionButton(QWidget* parent = nullptr);

    void setCompleted(bool completed);
    bool isCompleted() const { return m_completed; }
    // The size of the todo's text in points: the circle grows and shrinks with it (14 across at 13 points).
    void setTextPointSize(int points);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_completed = false;
    double m_scale = 1.0;
};

} // namespace varnik
