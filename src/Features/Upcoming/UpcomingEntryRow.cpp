#include "Features/Upcoming/UpcomingEntryRow.h"

#include "Features/Common/ElidedTextButton.h"
#include "Features/EntryRows/EntryAttachmentsView.h"
#include "Features/EntryRows/TodoRow.h"
#include "Features/Upcoming/TodoListScrollView.h"
#include "Shared/DisplayText.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnik {

namespace {

QString boardTitle(const TodoListItem& item) {
    return item.board && !item.board->name.isEmpty() ? DisplayText::bounded(item.board->name)
                                                     : UpcomingEntryRow::tr("Board");
}

} // namespace

UpcomingEntryRow::UpcomingEntryRow(const EntryViewEnvironment& environment, const TodoListItem& item,
                                   Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_actions(std::move(actions)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    m_todo = new TodoRow({.environment = environment,
                          .entry = item.entry,
                          .onBeginEditing = [this] { m_actions.onBeginEditing(); },
                          .onFinishEditing = [this] { m_actions.onFinishEditing(); },
                          .onComplete = [this] { return m_actions.onComplete(); },
                          .onUpdate = [this](const QString& text) { return m_actions.onUpdate(text); }},
                         this);
    layout->addWidget(m_todo);
    m_attachments = new EntryAttachmentsView({.environment = environment, .entry = item.entry}, this);
    // The same 30 pixels as the link's left padding below, so attachments and board name share one
    // indent.
    m_attachments->setContentsMargins(30, 0, 0, 0);
    layout->addWidget(m_attachments);
    m_board = new ElidedTextButton(this);
    m_board->setFlat(true);
    m_board->setCursor(Qt::PointingHandCursor);
    m_board->setToolTip(tr("Open in Board"));
    m_board->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); border: none; text-align: left; "
                       "padding: 0 0 0 30px; }"));
    QFont caption = m_board->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_board->setFont(caption);
    connect(m_board, &QPushButton::clicked, this, [this] { m_actions.onOpenBoard(); });
    // A long name ends in "…" rather than widen the row.
    m_board->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(m_board, 0, Qt::AlignLeft);
    // Sets the link's text and the mouse handling, which the lines above leave open.
    setItem(item);
}

void UpcomingEntryRow::setItem(const TodoListItem& item) {
    m_item = item;
    m_todo->setEntry(item.entry);
    m_attachments->setEntry(item.entry);
    m_board->setFullText(boardTitle(item));
    setAttribute(Qt::WA_TransparentForMouseEvents, item.entry.isCompleted);
}

void UpcomingEntryRow::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void UpcomingEntryRow::setEditing(bool editing) {
    m_todo->setEditing(editing);
}

// The fill is drawn on the row itself, and Qt paints children after their parent, so text and
// attachments appear on top of it.
void UpcomingEntryRow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_selected)
        TodoListScrollView::paintSelection(*this);
}

void UpcomingEntryRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !m_item.entry.isCompleted)
        m_actions.onSelect();
    // Taken here: the pane behind the list reads a click that reaches it as a click outside every row.
    event->accept();
}

void UpcomingEntryRow::contextMenuEvent(QContextMenuEvent* event) {
    m_actions.onSelect();
    m_actions.onContextMenu(event->globalPos());
    event->accept();
}

} // namespace varnik
