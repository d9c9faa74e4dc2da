#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QMimeData;
class QWindow;

namespace varnik {

// Scrolls a list while a drag it takes is held near the top or bottom edge of its view, faster nearer the
// edge, and lets the wheel scroll it during the drag. After each step the drag is offered again where the
// pointer stands, so the row now under it shows the landing line and takes the drop. The helper belongs to
// the area.
class DragEdgeScrollBar final : public QObject {
    Q_OBJECT
public:
    // `accepts` tells the drags the list takes (the others pass over it without scrolling it).
    static DragEdgeScrollBar& attach(QAbstractScrollArea& area,
                                     std::function<bool(const QMimeData&)> accepts);

    // How far from the edge the list scrolls, and the step of each tick for a pointer `distance` from the
    // edge inside that band (0 at the edge), in pixels; 0 outside the band.
    static int band(int viewHeight);
    static int stepAt(int distance, int viewHeight);
    static constexpr int tickMilliseconds = 20;

    bool isScrolling() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    DragEdgeScrollBar(QAbstractScrollArea& area, std::function<bool(const QMimeData&)> accepts);
    void watchWindow();
    // A drag moved to `position` (in the window) or was offered again there.
    void follow();
    void stop();
    // Offers the drag again at the pointer, so the widget under it now is told.
    void offerAgain();
    bool scrollByWheel(const QEvent& wheel);

    QAbstractScrollArea& m_area;
    const std::function<bool(const QMimeData&)> m_accepts;
    QPointer<QWindow> m_window;
    // The drag over the window, while there is one.
    const QMimeData* m_mime = nullptr;
    QPointF m_position;
    Qt::DropActions m_actions;
    Qt::MouseButtons m_buttons;
    Qt::KeyboardModifiers m_modifiers;
    bool m_offering = false;
    bool m_watchingWheel = false;
    int m_step = 0;
    QBasicTimer m_timer;
};

} // namespace varnik
