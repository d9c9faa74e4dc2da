#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace varnik {

// The picture a drag shows under the pointer. Without a compositing manager the drag's window cannot be
// translucent and its transparent pixels come out black, so the picture is then laid on an opaque
// background.
class DragPicture {
public:
    // What a drag of a widget carries under the pointer, and where the pointer holds it.
    struct Carried {
        QPixmap picture;
        QPoint hotSpot;
    };
    // The part of a widget of size `whole` that a drag shows: no larger than `most`, around the point where
    // it was `grabbed` and inside the widget. A part smaller than the whole leaves what lies beside and
    // under it in sight (a landing line, the list).
    static QRect part(const QSize& whole, const QPoint& grabbed, const QSize& most);
    // `picture` as it may be shown: itself with a compositor, else laid on `background`.
    static QPixmap shown(const QPixmap& picture, const QColor& background);
    // `picture` laid on `background` (made opaque), every pixel opaque.
    static QPixmap opaque(const QPixmap& picture, QColor background);
};

} // namespace varnik
