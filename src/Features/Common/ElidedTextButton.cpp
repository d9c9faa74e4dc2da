#include "Features/Common/ElidedTextButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace varnik {

namespace {

QString asLabel(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

void ElidedTextButton::setFullText(const QString& text) {
    m_fullText = text;
    // The whole text stays the button's own, for accessibility and for the sizes asked of it.
    setText(asLabel(text));
}

QSize ElidedTextButton::sizeWith(const QString& text) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = text;
    const QFontMetrics metrics = fontMetrics();
    QSize content(metrics.horizontalAdvance(text), metrics.height());
    if (!option.icon.isNull()) {
        content.rwidth() += option.iconSize.width() + 4;
        content.setHeight(std::max(content.height(), option.iconSize.height()));
    }
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QSize ElidedTextButton::sizeHint() const {
    return sizeWith(m_fullText);
}

QSize ElidedTextButton::minimumSizeHint() const {
    return sizeWith(QStringLiteral("…"));
}

int ElidedTextButton::textWidth() const {
    const int spare = width() - sizeWith(QString()).width();
    return std::max(0, spare);
}

QString ElidedTextButton::shownText() const {
    return fontMetrics().elidedText(m_fullText, Qt::ElideRight, textWidth());
}

void ElidedTextButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = asLabel(shownText());
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace varnik
