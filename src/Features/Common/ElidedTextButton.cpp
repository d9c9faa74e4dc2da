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

QString ElidedTextButton::shownText() const {
    const QSize whole = sizeHint();
    if (width() >= whole.width())
        return m_fullText;
    // What the button draws around its text stays; the text gives up the rest.
    const QFontMetrics metrics = fontMetrics();
    const int around = whole.width() - metrics.horizontalAdvance(m_fullText);
    return metrics.elidedText(m_fullText, Qt::ElideRight, std::max(0, width() - around));
}

void ElidedTextButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = asLabel(shownText());
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace varnik
