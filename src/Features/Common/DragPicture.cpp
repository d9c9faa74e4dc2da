#include "Features/Common/DragPicture.h"

#include "Platform/Appearance/DesktopCompositing.h"

#include <QPainter>

namespace varnik {

QPixmap DragPicture::shown(const QPixmap& picture, const QColor& background) {
    return DesktopCompositing::isCompositing() ? picture : opaque(picture, background);
}

QPixmap DragPicture::opaque(const QPixmap& picture, QColor background) {
    background.setAlpha(255);
    QPixmap result(picture.size());
    result.setDevicePixelRatio(picture.devicePixelRatio());
    result.fill(background);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, picture);
    return result;
}

} // namespace varnik
