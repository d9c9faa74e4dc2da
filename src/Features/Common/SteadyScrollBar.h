#pragma once

#include <QObject>
#include <QSize>

class QAbstractScrollArea;

namespace varnik {

// Keeps a scroll area's vertical scroll bar from coming and going for ever. Where the content wraps to the
// width the bar leaves it, a content that overflows without the bar may fit beside it (a row that gives
// its controls' room to its text, a chip that puts its size below its name): the bar goes, the content
// widens and overflows, the bar comes back, and so on, laying the content out again and again. Once the
// bar has gone and come back at one size of the area, it stays (inactive while the content fits beside
// it) until the area's size changes, when the bar is decided afresh.
class SteadyScrollBar final : public QObject {
    Q_OBJECT
public:
    // Watches `area` from now on; the watcher belongs to the area.
    static void keep(QAbstractScrollArea& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SteadyScrollBar(QAbstractScrollArea& area);
    void sizeChanged(QSize size);
    void viewportWidthChanged(int width);

    QAbstractScrollArea& m_area;
    QSize m_areaSize;
    int m_viewportWidth = -1;
    bool m_barWent = false; // the bar went away at this size of the area
    bool m_held = false;    // the bar stays at this size of the area
};

} // namespace varnik
