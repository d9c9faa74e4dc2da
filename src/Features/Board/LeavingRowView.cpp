/*
 * Plays the departure of a list row from a picture of it taken at construction. start shows the
 * view and runs one progress value from 0 to 1; each step repaints and calls onStep, where the
 * list can ask occupiedHeight for the room still taken. At the end the view hides, reports once
 * more and deletes itself.
 */
#include "Features/Board/LeavingRowView.h"

#include "Shared/ListMotion.h"

#include <QPainter>

#include <cmath>

namespace varnik {

LeavingRowView::LeavingRowView(QWidget& row, QWidget* parent)
    : QWidget(parent)
    , m_picture(row.grab())
    , m_fullHeight(row.height()) {
    setObjectName(QStringLiteral("leavingRow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(row.geometry());
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(ListMotion::durationMs);
    m_animation.setEasingCurve(ListMotion::list());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] {
        update();
        onStep();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Set before the last onStep, so that occupiedHeight already answers 0 there, with reduced
        // motion too.
        m_finished = true;
        hide();
        onStep();
        // Deferred because the animation is a member and is still emitting this signal.
        deleteLater();
    });
}

void LeavingRowView::start() {
    // Read once and kept, so that the height and the painting follow the same motion to the end.
    m_reduced = ListMotion::isReduced();
    m_animation.setEasingCurve(m_reduced ? ListMotion::easeOut() : ListMotion::list());
    show();
    m_animation.start();
}

int LeavingRowView::occupiedHeight() const {
    if (m_finished)
        return 0;
    if (m_reduced)
        return m_fullHeight;
    const double progress = m_animation.currentValue().toDouble();
    // A row 40 high still takes 30 at progress 0.25.
    return int(std::lround(m_fullHeight * (1.0 - progress)));
}

void LeavingRowView::paintEvent(QPaintEvent*) {
    const double progress = m_animation.currentValue().toDouble();
    QPainter painter(this);
    painter.setOpacity(1.0 - progress);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Halfway, the scale is 1 - 0.03 * 0.5 = 0.985.
    const double scale = m_reduced ? 1.0 : 1.0 - (1.0 - finalScale) * progress;
    const QSizeF size = QSizeF(m_picture.deviceIndependentSize()) * scale;
    // Towards the leading edge, centred on the row's full height; what the list no longer gives the row is
    // cut off below.
    const double left = layoutDirection() == Qt::RightToLeft ? width() - size.width() : 0.0;
    const double top = (m_fullHeight - size.height()) / 2.0;
    painter.drawPixmap(QRectF(QPointF(left, top), size), m_picture, QRectF(m_picture.rect()));
}

} // namespace varnik
