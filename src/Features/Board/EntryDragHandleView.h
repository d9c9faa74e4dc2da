#pragma once

#include <QWidget>

#include <functional>

namespace varnik {

// The grip at the start of an entry row: dragging it starts the row's reorder drag.
class EntryDragHandleView final : public QWidget {
    Q_OBJECT
public:
    explicit EntryDragHandleView(QWidget* parent = nullptr);

    // Called once the pointer has moved far enough with the button held.
    std::function<void()> onDragStart = [] {};

    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPoint m_pressPosition;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace varnik
