#pragma once

#include <QColor>
#include <QPixmap>

namespace varnik {

// The picture a drag shows under the pointer. Without a compositing manager the drag's window cannot be
// translucent and its transparent pixels come out black, so the picture is then laid on an opaque
// background.
class DragPicture {
public:
    // `picture` as it may be shown: itself with a compositor, else laid on `background`.
    static QPixmap shown(const QPixmap& picture, const QColor& background);
    // `picture` laid on `background` (made opaque), every pixel opaque.
    static QPixmap opaque(const QPixmap& picture, QColor background);
};

} // namespace varnik
