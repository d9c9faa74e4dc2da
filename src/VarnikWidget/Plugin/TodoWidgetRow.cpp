#include "VarnikWidget/Plugin/TodoWidgetRow.h"

#include "Shared/Translate.h"
#include "VarnikWidget/Plugin/TodoCompletionButton.h"
#include "VarnikWidget/Plugin/TodoWidgetMetrics.h"

#include <QPainter>
#include <QPainterPath>

namespace varnik {

namespace {

constexpr int horizontalPadding = 6;
constexpr int spacing = 8;

QFont sizedFont(const QFont& base, int pixelSize) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    return font;
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

QString accessibleSchedule(const WidgetTodoItem& item, Timestamp now) {
    return item.schedule.accessibilityLabel(false, now, QTimeZone::systemTimeZone());
}

} // namespace

TodoWidgetRow::TodoWidgetRow(const WidgetTodoItem& item, WidgetFamily family, Timestamp entryDate,
                             QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_badge(TodoDueBadge::make(item.schedule, family, entryDate, QTimeZone::systemTimeZone()))
    , m_verticalPadding(TodoWidgetMetrics::of(family).rowVerticalPadding)
    , m_button(new TodoCompletionButton(TodoWidgetMetrics::of(family).buttonHeight, this)) {
    // The row stretches sideways but keeps the height of its hint, so spare space in the grid
    // cannot pull it away from the button's fixed position.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->move(horizontalPadding, m_verticalPadding);
    const QString schedule = accessibleSchedule(item, entryDate);
    m_button->setAccessibleName(tr("Complete ") + item.content);
    m_button->setAccessibleDescription(tr("Moves this todo to Completed"));
    setAccessibleName(schedule.isEmpty() ? item.content : item.content + QStringLiteral(", ") + schedule);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // The button stays checked until the next entry replaces this row.
        m_button->setChecked(true);
        // A disabled button takes no further clicks, so the row asks for completion once. The
        // repaint shows the text struck out.
        m_button->setEnabled(false);
        update();
        Q_EMIT completionRequested(m_item.id);
    });
}

QSize TodoWidgetRow::sizeHint() const {
    return {200, m_button->height() + 2 * m_verticalPadding};
}

// Measures the pill around the caption text, 5 pixels wider on both sides and 2 taller above and
// below, centred vertically against the right padding. Without a badge the rectangle is empty, so
// paintEvent tests m_badge before it uses the position.
QRect TodoWidgetRow::badgeRect() const {
    if (!m_badge)
        return {};
    const QFontMetrics metrics(sizedFont(font(), TodoWidgetMetrics::captionFontSize));
    const int width = metrics.horizontalAdvance(m_badge->text) + 10;
    const int height = metrics.height() + 4;
    return QRect(this->width() - horizontalPadding - width, (this->height() - height) / 2, width, height);
}

void TodoWidgetRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = palette().color(QPalette::PlaceholderText);

    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(primary, 0.035));
    painter.drawRoundedRect(QRectF(rect()), 7, 7);

    // The badge keeps its width; the text is cut first.
    const QRect badge = badgeRect();
    if (m_badge) {
        const QColor tone = m_badge->overdue ? TodoWidgetMetrics::red() : primary;
        painter.setBrush(withAlpha(tone, m_badge->overdue ? 0.10 : 0.05));
        painter.drawRoundedRect(QRectF(badge), badge.height() / 2.0, badge.height() / 2.0);
        painter.setFont(sizedFont(font(), TodoWidgetMetrics::captionFontSize));
        painter.setPen(m_badge->overdue ? TodoWidgetMetrics::red() : secondary);
        painter.drawText(badge, Qt::AlignCenter, m_badge->text);
    }

    const bool done = m_button->isChecked();
    QFont textFont = sizedFont(font(), TodoWidgetMetrics::rowFontSize);
    textFont.setStrikeOut(done);
    painter.setFont(textFont);
    painter.setPen(done ? secondary : primary);
    // QRect::right() is the last pixel inside, hence the + 1. A button 24 wide at x = 6 has
    // right() 29, so the text starts at 30 + 8 = 38.
    const int left = m_button->geometry().right() + 1 + spacing;
    const int right = m_badge ? badge.left() - spacing : width() - horizontalPadding;
    const QRect textRect(left, 0, std::max(0, right - left), height());
    // One line: a line break ends what is shown.
    QString firstLine = m_item.content.section(QLatin1Char('\n'), 0, 0);
    // Marks the lines left out even when the first one fits: "a" followed by a second line shows
    // as "a…". Eliding by width alone would not reveal them.
    if (firstLine.size() < m_item.content.size())
        firstLine += QChar(0x2026);
    const QString shown = QFontMetrics(textFont).elidedText(firstLine, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

} // namespace varnik
