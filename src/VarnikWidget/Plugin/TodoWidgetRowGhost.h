#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace varnik {

// The picture of a row that left the list (its todo was completed), shown where the row was while it fades
// out (with reduced motion) or fades while it shrinks a little towards its leading edge, in the list's own
// motion. It deletes itself at the end.
class TodoWidgetRowGhost final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool reduceMotion = false;
    };

    TodoWidgetRowGhost(const QPixmap& picture, const QRect& geometry, Options options, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    Options m_options;
    qreal m_progress = 0;
    QVariantAnimation* m_animation;
};

} // namespace varnik
