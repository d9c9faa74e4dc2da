#include "Features/Editor/FormattingPanel.h"

#include "Features/Editor/RichTextFormattingToolbar.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace varnik {

FormattingPanel::FormattingPanel(QWidget* window)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RichTextFormattingToolbar(
        [this](const RichTextAction& action) {
            if (onAction)
                onAction(action);
        },
        [this] {
            if (onLink)
                onLink();
        },
        this));
    adjustSize();
}

void FormattingPanel::placeAbove(const QRect& line) {
    const QScreen* screen = QGuiApplication::screenAt(line.center());
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    const QRect bounds =
        screen ? screen->availableGeometry() : QRect(line.topLeft() - QPoint(2000, 2000), QSize(4000, 4000));
    const QSize size = sizeHint();
    const int x = std::min(bounds.right() - size.width() - 8, std::max(line.left(), bounds.left() + 8));
    // Screen y grows downwards here: above the line when there is room, else below it.
    const int above = line.top() - size.height() - 8;
    const int y = above >= bounds.top() ? above : line.bottom() + 8;
    resize(size);
    // Without a compositing manager a translucent window shows black where it draws nothing: the
    // window is cut to the toolbar's rounded shape.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 10, 10);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    move(x, y);
    if (!isVisible())
        show();
    raise();
}

} // namespace varnik
