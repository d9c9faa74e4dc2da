#include "Features/Common/FocuslessScrollBar.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace varnik::FocuslessScrollBar {

void keepAway(QAbstractScrollArea& area) {
    area.verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    area.horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // A press that no child takes gives the focus to the nearest parent taking clicks, which for a press on
    // a scroll bar is the area itself.
    area.setFocusPolicy((area.focusPolicy() & Qt::TabFocus) ? Qt::TabFocus : Qt::NoFocus);
}

bool isScrollBar(const QWidget* widget) {
    return qobject_cast<const QScrollBar*>(widget) != nullptr;
}

} // namespace varnik::FocuslessScrollBar
