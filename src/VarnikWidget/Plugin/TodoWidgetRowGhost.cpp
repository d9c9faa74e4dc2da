/*
 * Plays a row's farewell from a still picture, so the real row can be gone already. The animation
 * starts in the constructor and runs the progress from 0 to 1; each step repaints with less
 * opacity and, unless motion is reduced, a smaller scale. When it finishes the widget deletes
 * itself, so a creator must not keep a plain pointer to it.
 */
#include "VarnikWidget/Plugin/TodoWidgetRowGhost.h"

#include "Shared/ListMotion.h"

#include <QPainter>
#include <QVariantAnimation>

namespace varnik {

namespace {

constexpr qreal shrunkScale = 0.97;

} // namespace

TodoWidgetRowGhost::TodoWidgetRowGhost(const QPixmap& picture, const QRect& geometry, Options options,
                                       QWidget* parent)
    : QWidget(parent)
    , m_picture(picture)
    , m_options(options)
    , m_animation(new QVariantAnimation(this)) {
    // Only a picture: clicks go to the face beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(geometry);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(ListMotion::durationMs);
    m_animation->setEasingCurve(options.reduceMotion ? ListMotion::easeOut() : ListMotion::list());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The value has already been through the easing curve, so fade and shrink stay in step.
        m_progress = value.toReal();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    m_animation->start();
}

void TodoWidgetRowGhost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(1 - m_progress);
    // At progress 0.5 the scale is 1 - 0.03 × 0.5 = 0.985.
    if (!m_options.reduceMotion) {
        // Shrinks towards the middle of its leading edge.
        const qreal scale = 1 - (1 - shrunkScale) * m_progress;
        const QPointF anchor(layoutDirection() == Qt::RightToLeft ? width() : 0, height() / 2.0);
        painter.translate(anchor);
        painter.scale(scale, scale);
        painter.translate(-anchor);
    }
    painter.drawPixmap(0, 0, m_picture);
}

} // namespace varnik
