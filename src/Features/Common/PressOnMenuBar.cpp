/*
 * Looks for a menu bar among the pressed widget and its parents, stopping before the window
 * itself.
 */
#include "Features/Common/PressOnMenuBar.h"

#include <QMenuBar>

namespace varnik::PressOnMenuBar {

bool hits(const QWidget* target) {
    for (const QWidget* widget = target; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<const QMenuBar*>(widget))
            return true;
    }
    return false;
}

} // namespace varnik::PressOnMenuBar
