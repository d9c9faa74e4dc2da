/*
 * Turns a widget entry into a face of child widgets and reports clicks as signals. setEntry stores
 * the entry and has the whole content rebuilt; nothing is patched in place. When the same board's
 * list changes on a visible face, the old rows' places and pictures are recorded first, the
 * content is rebuilt, and the difference is then played back with ghosts for rows that left and
 * glides for rows that stayed. Header and body ignore the mouse except where rows need it, so
 * other clicks arrive at the view, which turns them into a link.
 */
#include "VarnikWidget/Plugin/TodoWidgetView.h"

#include "Shared/ListMotion.h"
#include "Shared/Translate.h"
#include "VarnikWidget/Plugin/TodoWidgetLink.h"
#include "VarnikWidget/Plugin/TodoWidgetMetrics.h"
#include "VarnikWidget/Plugin/TodoWidgetQuery.h"
#include "VarnikWidget/Plugin/TodoWidgetRow.h"
#include "VarnikWidget/Plugin/TodoWidgetRowGhost.h"
#include "VarnikWidget/Plugin/TodoWidgetSymbol.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>

namespace varnik {

namespace {

QLabel* textLabel(const QString& text, int pixelSize, bool secondary, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Board names come from the user: plain text keeps QLabel from reading markup in them.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    // A palette role instead of a fixed colour lets the label follow a change of appearance
    // without being rebuilt.
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    // Clicks reach the face, which opens the board.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QPixmap iconPixmap(int size, qreal ratio) {
    return QIcon(QStringLiteral(":/widget/WidgetAppIcon.svg")).pixmap(QSize(size, size), ratio);
}

QPixmap allDonePixmap(qreal ratio) {
    // The pixmap holds device pixels while the drawing below uses 48 logical units: at a ratio of
    // 2 it is 96 pixels wide, and the same coordinates still fill it.
    QPixmap pixmap(QSize(48, 48) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = TodoWidgetMetrics::green();
    fill.setAlphaF(0.10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, 48, 48));
    QPainterPath tick;
    tick.moveTo(15, 24.5);
    tick.lineTo(21.5, 31);
    tick.lineTo(33.5, 17);
    painter.setPen(QPen(TodoWidgetMetrics::green(), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    return pixmap;
}

// A message under the header: its symbol, then the text, which may wrap.
QWidget* messageLabel(const QString& text, TodoWidgetSymbol symbol, QWidget* parent) {
    auto* message = new QWidget(parent);
    message->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(message);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel* label = textLabel(text, TodoWidgetMetrics::rowFontSize, true, message);
    label->setWordWrap(true);
    // The symbol sits beside the first line, as tall as the text.
    const int lineHeight = label->fontMetrics().height();
    const int symbolSize = lineHeight;
    auto* icon = new QLabel(message);
    icon->setPixmap(TodoWidgetSymbols::pixmap(symbol, parent->palette().color(QPalette::PlaceholderText),
                                              symbolSize, parent->devicePixelRatioF()));
    icon->setFixedSize(symbolSize, lineHeight);
    icon->setAccessibleName(QString());
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return message;
}

// Shows `text` on one line of `width`, ending in an ellipsis when it is longer.
void shorten(QLabel& label, const QString& text, int width) {
    // The width left for text can come out negative, so it is held at 0.
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, width)));
    // Ignored keeps the label's own text width out of the layout's reckoning; the layout alone
    // decides how wide it gets.
    label.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString entryDateText(Timestamp date, const QString& format) {
    // The day is taken in local time, so an entry made shortly before midnight UTC may show the
    // next date.
    return QLocale().toString(dateTimeFromTimestamp(date).toLocalTime().date(), format);
}

} // namespace

TodoWidgetView::TodoWidgetView(WidgetFamily family, QWidget* parent)
    : QWidget(parent)
    , m_family(family)
    , m_layout(new QVBoxLayout(this)) {
    const TodoWidgetMetrics metrics = TodoWidgetMetrics::of(family);
    m_layout->setContentsMargins(TodoWidgetMetrics::padding, TodoWidgetMetrics::padding,
                                 TodoWidgetMetrics::padding, TodoWidgetMetrics::padding);
    m_layout->setSpacing(metrics.mainSpacing);
    // Must come before rebuild, because makeHeader reads width() to decide where the board name is
    // cut.
    setFixedSize(WidgetFamilies::size(family));
    setCursor(Qt::PointingHandCursor);
    // Builds from the default entry, so the face has content before the first setEntry.
    rebuild();
}

void TodoWidgetView::setEntry(const TodoWidgetEntry& entry) {
    // Rows are animated only between two lists of the same board on a face someone can see.
    const bool sameBoard = isVisible() && !m_rows.isEmpty() && entry.boardID == m_entry.boardID &&
                           !entry.unavailable && !entry.boardMissing;
    // Recorded while the old rows still stand in their layout. As sameBoard requires rows, an
    // empty list here means that there is nothing to animate.
    const std::vector<ShownRow> before = sameBoard ? shownRows() : std::vector<ShownRow>{};
    m_entry = entry;
    if (before.empty()) {
        rebuild();
        return;
    }
    animateChange(before);
}

// Positions are converted to this view's coordinates because the rows' own parent is about to be
// replaced, and the ghosts are children of the view.
std::vector<TodoWidgetView::ShownRow> TodoWidgetView::shownRows() const {
    std::vector<ShownRow> rows;
    rows.reserve(size_t(m_rows.size()));
    for (TodoWidgetRow* row : m_rows)
        rows.push_back({row->todoID(), QRect(row->mapTo(this, QPoint(0, 0)), row->size()), row});
    return rows;
}

// Compares the old rows with those the new entry will show, by id and order. The steps depend on
// their order: take pictures, rebuild, settle the layouts, then start the motion.
void TodoWidgetView::animateChange(const std::vector<ShownRow>& before) {
    const auto shown = std::min<qsizetype>(m_entry.todos.size(), TodoWidgetQuery::rowLimit(m_family));
    QList<QUuid> ids;
    for (qsizetype i = 0; i < shown; ++i)
        ids.append(m_entry.todos[i].id);
    QList<QUuid> oldIDs;
    for (const ShownRow& row : before)
        oldIDs.append(row.id);
    if (ids == oldIDs) {
        rebuild();
        return;
    }

    // Pictures of the rows that leave, taken before their widgets go.
    std::vector<std::pair<QPixmap, QRect>> leaving;
    for (const ShownRow& row : before) {
        if (!ids.contains(row.id) && row.row)
            leaving.emplace_back(row.row->grab(), row.geometry);
    }
    rebuild();

    // The new rows take their places now, so the ones that stay can start from where they were.
    m_layout->activate();
    // Layouts are settled from the outside in, since each one divides the space that the one
    // before it has just assigned. Otherwise pos() below would not yet be the final place.
    if (QLayout* column = m_content->layout())
        column->activate();
    if (!m_rows.isEmpty() && m_rows.first()->parentWidget()->layout())
        m_rows.first()->parentWidget()->layout()->activate();

    // Ghosts belong to the view and not to the content, so a further rebuild during the fade
    // leaves them running.
    for (const auto& [picture, geometry] : leaving) {
        auto* ghost = new TodoWidgetRowGhost(picture, geometry, {.reduceMotion = m_reduceMotion}, this);
        ghost->show();
        ghost->raise();
    }
    if (m_reduceMotion)
        return;

    // The rows that stay glide to their new places; new rows simply appear.
    for (TodoWidgetRow* row : std::as_const(m_rows)) {
        const auto old = std::find_if(before.begin(), before.end(),
                                      [&](const ShownRow& shownRow) { return shownRow.id == row->todoID(); });
        if (old == before.end())
            continue;
        // pos() counts from the row's parent, the recorded place from the view. If the body sits
        // at (12, 50), an old place of (12, 102) becomes (0, 52).
        const QPoint from = row->parentWidget()->mapFrom(this, old->geometry.topLeft());
        if (from == row->pos())
            continue;
        // The row owns its glide, so a row replaced halfway takes the animation with it.
        auto* glide = new QPropertyAnimation(row, "pos", row);
        glide->setStartValue(from);
        glide->setEndValue(row->pos());
        glide->setDuration(ListMotion::durationMs);
        glide->setEasingCurve(ListMotion::list());
        // Has to follow setEndValue, which reads the final place from pos(); moved earlier, the
        // row would start and end at the same point.
        row->move(from);
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void TodoWidgetView::rebuild() {
    // Rows may be replaced from their own button's signal: the old content goes once that returns.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // The old rows are deleted with their content later on, so their pointers are dropped now;
    // makeBody fills the list again.
    m_rows.clear();
    // Set before makeHeader and makeBody, which use it as their parent.
    m_content = new QWidget(this);
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(TodoWidgetMetrics::of(m_family).mainSpacing);
    column->addWidget(makeHeader());
    column->addWidget(makeBody(), 1);
    m_layout->addWidget(m_content);
    m_content->show();
}

QWidget* TodoWidgetView::makeHeader() {
    const TodoWidgetMetrics metrics = TodoWidgetMetrics::of(m_family);
    auto* header = new QWidget(m_content);
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, metrics.headerBottomPadding);
    row->setSpacing(8);

    auto* icon = new QLabel(header);
    icon->setPixmap(iconPixmap(metrics.iconSize, devicePixelRatioF()));
    icon->setFixedSize(metrics.iconSize, metrics.iconSize);
    row->addWidget(icon);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    QLabel* name = textLabel(m_entry.boardName, metrics.boardNameFontSize, false, header);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    // Screen readers get the full name even when the visible text is cut.
    name->setAccessibleName(m_entry.boardName);
    titles->addWidget(name);
    QLabel* dateBelow = nullptr;
    if (!metrics.trailingDate) {
        dateBelow = textLabel(entryDateText(m_entry.date, QStringLiteral("dddd, MMM d")),
                              TodoWidgetMetrics::captionFontSize, true, header);
        titles->addWidget(dateBelow);
    }
    row->addLayout(titles, 1);
    // What remains beside the icon: on medium width() - 24 - 24 - 8, less the date and another gap
    // of 8; on the other sizes width() - 24 - 32 - 8.
    int nameWidth = width() - 2 * TodoWidgetMetrics::padding - metrics.iconSize - row->spacing();
    if (metrics.trailingDate) {
        QLabel* date = textLabel(entryDateText(m_entry.date, QStringLiteral("MMM d")),
                                 TodoWidgetMetrics::captionFontSize, true, header);
        row->addWidget(date);
        nameWidth -= date->sizeHint().width() + row->spacing();
    }
    // One line each: a long board name, or a date under it, ends in an ellipsis instead of widening the
    // face or being cut off.
    shorten(*name, m_entry.boardName, nameWidth);
    if (dateBelow)
        shorten(*dateBelow, dateBelow->text(), nameWidth);
    return header;
}

// Picks one of three states. A missing board wins over an unavailable entry, and both win over an
// empty list, so "All done" appears just for a board that was really read.
QWidget* TodoWidgetView::makeBody() {
    const TodoWidgetMetrics metrics = TodoWidgetMetrics::of(m_family);
    auto* body = new QWidget(m_content);
    if (m_entry.boardMissing || m_entry.unavailable || m_entry.todos.isEmpty()) {
        body->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        if (m_entry.boardMissing || m_entry.unavailable) {
            QWidget* message =
                m_entry.boardMissing
                    ? messageLabel(tr("Choose a board in Edit Widget."), TodoWidgetSymbol::boardStack, body)
                    : messageLabel(tr("Open Varnik to load your todos."), TodoWidgetSymbol::openApp, body);
            column->addWidget(message, 1, Qt::AlignVCenter);
        } else {
            column->addStretch(1);
            auto* check = new QLabel(body);
            check->setPixmap(allDonePixmap(devicePixelRatioF()));
            column->addWidget(check, 0, Qt::AlignHCenter);
            QLabel* done = textLabel(tr("All done"), TodoWidgetMetrics::headlineFontSize, false, body);
            QFont font = done->font();
            font.setWeight(QFont::DemiBold);
            done->setFont(font);
            column->addWidget(done, 0, Qt::AlignHCenter);
            column->addStretch(1);
        }
        return body;
    }

    // This body must not be made transparent to the mouse, as that would cut off the rows' buttons
    // too. Clicks the rows don't handle pass up through their parents to the view.
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(metrics.rowSpacing);
    grid->setAlignment(Qt::AlignTop);
    const auto shown = std::min<qsizetype>(m_entry.todos.size(), TodoWidgetQuery::rowLimit(m_family));
    // With two columns item 3 lands in row 3 / 2 = 1, column 3 % 2 = 1; with one column it is
    // simply the fourth row.
    for (qsizetype i = 0; i < shown; ++i) {
        auto* row = new TodoWidgetRow(m_entry.todos[i], m_family, m_entry.date, body);
        m_rows.append(row);
        connect(row, &TodoWidgetRow::completionRequested, this, &TodoWidgetView::completionRequested);
        // Items run row by row across the columns, like a lazy grid.
        grid->addWidget(row, int(i / metrics.columns), int(i % metrics.columns));
    }
    for (int column = 0; column < metrics.columns; ++column)
        grid->setColumnStretch(column, 1);
    return body;
}

void TodoWidgetView::changeEvent(QEvent* event) {
    // A message's symbol is drawn in the palette's colour when made: made again after a switch of
    // appearance.
    if (event->type() == QEvent::PaletteChange && m_content && (m_entry.boardMissing || m_entry.unavailable))
        rebuild();
    QWidget::changeEvent(event);
}

void TodoWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opaque window colour goes first, because the accent over it is translucent, fading from
    // 10% at the top left to nothing at the bottom right.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor accent = palette().color(QPalette::Highlight);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    accent.setAlphaF(0.10);
    gradient.setColorAt(0, accent);
    accent.setAlphaF(0);
    gradient.setColorAt(1, accent);
    painter.fillRect(rect(), gradient);
}

void TodoWidgetView::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    // Accepting the press makes this widget receive the matching release as well.
    event->accept();
}

// Counts as a click when the left button went down here and comes up inside the face; dragging out
// before letting go cancels it. The flag is cleared either way.
void TodoWidgetView::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    // An entry without a board id, such as the one for a missing board, leads to the Inbox link.
    if (click)
        Q_EMIT openRequested(TodoWidgetLink::url(m_entry.boardID));
}

} // namespace varnik
