#include "Features/QuickEntry/QuickEntryPlacement.h"

namespace varnik::QuickEntryPlacement {

std::optional<qsizetype> screenIndex(const QList<QRect>& screens, QPoint pointer,
                                     std::optional<qsizetype> primary) {
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].contains(pointer))
            return i;
    }
    if (primary && *primary >= 0 && *primary < screens.size())
        return primary;
    if (!screens.isEmpty())
        return 0;
    return std::nullopt;
}

QRect frame(const QRect& available, QSize size) {
    const QSize fitted = size.boundedTo(available.size());
    QRect result(QPoint(0, 0), fitted);
    result.moveCenter(available.center());
    // QRect::center rounds down; keep the panel inside the area whatever the parity.
    result.moveLeft(available.left() + (available.width() - fitted.width()) / 2);
    result.moveTop(available.top() + (available.height() - fitted.height()) / 2);
    return result;
}

} // namespace varnik::QuickEntryPlacement
