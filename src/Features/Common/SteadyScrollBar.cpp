#include "Features/Common/SteadyScrollBar.h"

#include <QAbstractScrollArea>
#include <QResizeEvent>

#include <utility>

namespace varnik {

SteadyScrollBar::SteadyScrollBar(QAbstractScrollArea& area)
    : QObject(&area)
    , m_area(area)
    , m_areaSize(area.size()) {
    area.installEventFilter(this);
    area.viewport()->installEventFilter(this);
}

void SteadyScrollBar::keep(QAbstractScrollArea& area) {
    new SteadyScrollBar(area); // owned by the area
}

bool SteadyScrollBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Resize)
        return false;
    // The area's own size first: its viewport is resized after it, inside its own resize.
    if (m_area.size() != m_areaSize)
        sizeChanged(m_area.size());
    if (watched == m_area.viewport())
        viewportWidthChanged(static_cast<const QResizeEvent*>(event)->size().width());
    return false;
}

void SteadyScrollBar::sizeChanged(QSize size) {
    m_areaSize = size;
    m_viewportWidth = -1;
    m_barWent = false;
    if (std::exchange(m_held, false))
        m_area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void SteadyScrollBar::viewportWidthChanged(int width) {
    // At one size of the area, only the vertical bar changes the viewport's width.
    const int before = std::exchange(m_viewportWidth, width);
    if (before < 0 || width == before)
        return;
    if (width > before) {
        m_barWent = true;
    } else if (m_barWent && !m_held && m_area.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        m_held = true;
        m_area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

} // namespace varnik
