#include "Features/Upcoming/TodoListScrollView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

namespace varnik {

TodoListScrollView::TodoListScrollView(int rowSpacing, QWidget* parent)
    : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    m_content = new QWidget(this);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(rowSpacing);
    setWidget(m_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar* bar = verticalScrollBar();
        if (value < bar->maximum() - bar->pageStep() || m_rows.size() < m_rowLimit)
            return;
        m_rowLimit += rowPage;
        Q_EMIT moreRowsWanted();
    });
    // Clicks are watched before they are delivered, wherever in the window they land (the search field, the
    // filter bar, the header), and always go on to their target.
    qApp->installEventFilter(this);
}

bool TodoListScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !isVisible())
        return false;
    const auto* press = static_cast<const QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton || static_cast<QWidget*>(watched)->window() != window())
        return false;
    const QPoint at = press->globalPosition().toPoint();
    const bool inRow = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const QPointer<QWidget>& row) {
        return row && row->isVisible() && row->rect().contains(row->mapFromGlobal(at));
    });
    if (!inRow)
        Q_EMIT clickedOutsideRows();
    return false;
}

void TodoListScrollView::setEntranceMotion(int durationMs, const QEasingCurve& curve) {
    m_entranceMs = durationMs;
    m_entranceCurve = curve;
}

void TodoListScrollView::fadeIn(QWidget& widget) const {
    if (m_entranceMs <= 0)
        return;
    auto* effect = new QGraphicsOpacityEffect(&widget);
    effect->setOpacity(0.0);
    widget.setGraphicsEffect(effect); // owned by the widget
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(m_entranceMs);
    animation->setEasingCurve(m_entranceCurve);
    animation->setEndValue(1.0);
    // Drawing through the effect costs on every paint: drop it once the row is fully shown, outside the
    // animation's own signal, since removing the effect deletes the animation.
    connect(animation, &QPropertyAnimation::finished, &widget, [target = QPointer<QWidget>(&widget)] {
        QMetaObject::invokeMethod(
            target,
            [target] {
                if (target)
                    target->setGraphicsEffect(nullptr);
            },
            Qt::QueuedConnection);
    });
    animation->start();
}

void TodoListScrollView::begin() {
    m_titlesBefore.clear();
    for (const QPointer<QLabel>& header : std::as_const(m_headers))
        if (header)
            m_titlesBefore.insert(header->text());
    m_shownBefore = QSet<QUuid>(m_rows.keyBegin(), m_rows.keyEnd());
    m_rowsBefore = m_rows.size();
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item; // the layout item only: rows are reused or deleted at the end of the pass
    for (const QPointer<QLabel>& header : std::as_const(m_headers))
        if (header)
            header->deleteLater();
    m_headers.clear();
    m_previous = std::exchange(m_rows, {});
    m_rowsAdded = 0;
}

void TodoListScrollView::addHeader(const QString& title) {
    auto* header = new QLabel(title, m_content);
    header->setTextFormat(Qt::PlainText);
    QFont font = header->font();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    header->setContentsMargins(0, m_headers.isEmpty() ? 0 : 14, 0, 2);
    m_headers.append(header);
    m_layout->addWidget(header);
    if (m_hasShown && !m_titlesBefore.contains(title))
        fadeIn(*header);
}

QWidget* TodoListScrollView::takeRow(const QUuid& id) {
    return m_previous.take(id);
}

void TodoListScrollView::addRow(const QUuid& id, QWidget* row) {
    if (row->parentWidget() != m_content)
        row->setParent(m_content);
    m_layout->addWidget(row);
    row->show();
    m_rows.insert(id, row);
    // Below a full page, a new row is a longer page being built, not a todo that just arrived.
    const bool extendsPage = m_rowsBefore >= m_limitBefore && m_rowsAdded >= m_rowsBefore;
    if (m_hasShown && !m_shownBefore.contains(id) && !extendsPage)
        fadeIn(*row);
    ++m_rowsAdded;
}

void TodoListScrollView::end() {
    m_layout->addStretch(1);
    m_hasShown = m_hasShown || m_rowsAdded > 0;
    m_limitBefore = m_rowLimit;
    for (const QPointer<QWidget>& gone : std::as_const(m_previous))
        if (gone)
            gone->deleteLater();
    m_previous.clear();
}

void TodoListScrollView::giveKeysToPane(const QUuid& id, QWidget& pane) const {
    const QWidget* focused = QApplication::focusWidget();
    const QWidget* shown = row(id);
    if (focused && shown && shown->isAncestorOf(focused))
        return;
    pane.setFocus(Qt::MouseFocusReason);
}

void TodoListScrollView::paintSelection(QWidget& row) {
    QPainter painter(&row);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = row.palette().color(QPalette::Highlight);
    fill.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(row.rect()), 6, 6);
}

void TodoListScrollView::extendToInclude(qsizetype index) {
    if (index >= m_rowLimit)
        m_rowLimit = (index / rowPage + 1) * rowPage;
}

void TodoListScrollView::reveal(const QUuid& id, int margin) {
    if (QWidget* shown = row(id))
        ensureWidgetVisible(shown, 0, margin);
}

} // namespace varnik
