/*
 * Prepares a drag's picture: chooses the part of the widget to show, and lays the picture on a
 * solid background when the desktop does not composite.
 */
#include "Features/Common/DragPicture.h"

#include "Platform/Appearance/DesktopCompositing.h"

#include <QPainter>

#include <algorithm>

namespace varnik {

QPixmap DragPicture::shown(const QPixmap& picture, const QColor& background) {
    return DesktopCompositing::isCompositing() ? picture : opaque(picture, background);
}

QRect DragPicture::part(const QSize& whole, const QPoint& grabbed, const QSize& most) {
    // Along each side: centred on the grabbed point where that leaves it inside the widget, else against the
    // nearer edge.
    const auto span = [](int length, int at, int limit) {
        // With length 400, grabbed at 390 and limit 200, the start of 290 is held to 200, so the
        // part ends at the widget's edge. The inner maxima keep each clamp's bounds in order, even
        // for a length of 0.
        const int size = std::clamp(limit, 1, std::max(length, 1));
        const int start = std::clamp(at - size / 2, 0, std::max(length - size, 0));
        return std::pair{start, size};
    };
    const auto [left, width] = span(whole.width(), grabbed.x(), most.width());
    const auto [top, height] = span(whole.height(), grabbed.y(), most.height());
    return QRect(left, top, width, height);
}

QPixmap DragPicture::opaque(const QPixmap& picture, QColor background) {
    background.setAlpha(255);
    QPixmap result(picture.size());
    // Set before painting, so the picture covers the result pixel for pixel on scaled screens.
    result.setDevicePixelRatio(picture.devicePixelRatio());
    result.fill(background);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, picture);
    return result;
}

} // namespace varnik
