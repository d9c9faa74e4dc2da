#pragma once

#include <QAbstractButton>

namespace varnik {

// The round completion button of a widget row: an open circle in the accent colour, a green check once
// pressed (then disabled until the next entry replaces the row).
class TodoCompletionButton final : public QAbstractButton {
    Q_OBJECT
public:
    TodoCompletionButton(int height, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {24, m_height}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_height;
};

} // namespace varnik
