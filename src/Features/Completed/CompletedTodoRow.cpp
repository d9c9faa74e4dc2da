#include "Features/Completed/CompletedTodoRow.h"

#include "AppState/AppPreferences.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/BoardSymbols.h"
#include "Features/Common/ControlContrast.h"
#include "Features/Common/DateTexts.h"
#include "Features/Common/ElidedTextButton.h"
#include "Features/Common/PlainTextMarkup.h"
#include "Features/Common/SymbolMenu.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/Common/WrappedTextView.h"
#include "Features/EntryRows/EntryAttachmentsView.h"
#include "Features/EntryRows/OversizedEntryView.h"
#include "Features/EntryRows/TodoScheduleMetadataView.h"
#include "Features/Upcoming/TodoListScrollView.h"
#include "Services/Reminders/ScheduleClock.h"
#include "Services/UserFacingError.h"
#include "Shared/DisplayText.h"
#include "Shared/EntryContentLimit.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnik {

namespace {

// Scales the widget's own point size, so 10 pt gives 8.5 pt. The font must be sized in points: Qt
// reports -1 as the point size of a font set in pixels.
QFont captionFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

} // namespace

CompletedTodoRow::CompletedTodoRow(const EntryViewEnvironment& environment, const TodoListItem& item,
                                   Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_item(item)
    , m_actions(std::move(actions)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(10);
    m_check = new QLabel(this);
    m_check->setPixmap(SymbolPixmap::make(QStringLiteral("checkmark.circle.fill"), QColor(0x34, 0xc7, 0x59),
                                          16, devicePixelRatioF()));
    m_check->setAlignment(Qt::AlignTop);
    layout->addWidget(m_check, 0, Qt::AlignTop);

    auto* column = m_column = new QVBoxLayout;
    column->setSpacing(3);
    m_textHolder = new QWidget(this);
    auto* textLayout = new QVBoxLayout(m_textHolder);
    textLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_textHolder);
    m_board = new ElidedTextButton(this);
    m_board->setCursor(Qt::PointingHandCursor);
    m_board->setFont(captionFont(this));
    m_board->setIconSize(QSize(12, 12));
    m_board->setToolTip(tr("Show completed entries from this board"));
    // The board is read from m_item at the click, not captured, so a pill reused for another board
    // by setItem() filters by the new one.
    connect(m_board, &QPushButton::clicked, this, [this] {
        if (m_item.board)
            m_actions.onFilterBoard(m_item.board->id);
    });
    // A long name ends in "…" rather than widen the row.
    m_board->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    column->addWidget(m_board, 0, Qt::AlignLeft);
    m_schedule = new TodoScheduleMetadataView({.schedule = item.entry.schedule, .completed = true}, this);
    column->addWidget(m_schedule);
    m_attachments = new EntryAttachmentsView({.environment = environment, .entry = item.entry}, this);
    column->addWidget(m_attachments);
    // The column alone has a stretch, so it takes the spare width while the check mark and the
    // time keep their own.
    layout->addLayout(column, 1);

    m_time = new QLabel(this);
    m_time->setFont(captionFont(this));
    m_time->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_time, 0, Qt::AlignTop);
    // Must follow the creation of the widgets above, which setItem() uses without null checks.
    setItem(item);
    if (AppPreferences* preferences = m_environment.preferences)
        connect(preferences, &AppPreferences::fontSizeChanged, this, &CompletedTodoRow::applyFontSize);
}

// Sets size and strike-out when the text is a label; an OversizedEntryView keeps its own font. The
// baselines are aligned again in both cases, since this also runs right after the text widget was
// replaced.
void CompletedTodoRow::applyFontSize() {
    if (auto* label = qobject_cast<QLabel*>(m_text)) {
        QFont struck = label->font();
        struck.setPointSize(int(m_environment.preferences ? m_environment.preferences->fontSize()
                                                          : AppPreferences::FontSize::standard));
        struck.setStrikeOut(true);
        label->setFont(struck);
    }
    alignOnFirstBaseline();
}

// Pushes the three parts down with top margins until their baselines meet. With baselines at 14
// for the text, 16 for the check mark and 10 for the time, the largest is 16, so the margins
// become 2, 0 and 6.
void CompletedTodoRow::alignOnFirstBaseline() {
    int textBaseline = 0;
    if (const auto* label = qobject_cast<const QLabel*>(m_text))
        textBaseline = label->contentsMargins().top() + label->margin() + label->fontMetrics().ascent();
    else if (const auto* oversized = qobject_cast<const OversizedEntryView*>(m_text))
        textBaseline = oversized->firstBaseline();
    // A symbol stands on the baseline with its bottom edge.
    const QPixmap check = m_check->pixmap();
    // A pixmap's height counts device pixels: 32 at a ratio of 2 is 16 in the units the margins
    // use.
    const int checkBaseline = qRound(check.height() / check.devicePixelRatio());
    const int timeBaseline = m_time->fontMetrics().ascent();
    // Whichever reaches highest above the baseline stays at the top; the others move down to its baseline.
    const int baseline = std::max({textBaseline, checkBaseline, timeBaseline});
    m_column->setContentsMargins(0, baseline - textBaseline, 0, 0);
    m_check->setContentsMargins(0, baseline - checkBaseline, 0, 0);
    m_time->setContentsMargins(0, baseline - timeBaseline, 0, 0);
}

void CompletedTodoRow::setItem(const TodoListItem& item) {
    // Compared before m_item is overwritten below. On the constructor's call m_item already equals
    // the item, so the null m_text is what gets the first text widget built.
    const bool textChanged = !m_text || item.entry.content != m_item.entry.content ||
                             item.entry.contentOverLimits != m_item.entry.contentOverLimits;
    m_item = item;
    if (textChanged) {
        // Deleting the old widget also takes it out of the holder's layout, so the new one stands
        // there alone.
        delete m_text;
        if (item.entry.contentOverLimits) {
            m_text =
                new OversizedEntryView({.environment = m_environment, .entry = item.entry}, m_textHolder);
        } else {
            // Measured once per width: the list's layout asks for every row's height on each of its passes.
            auto* label = new WrappedTextView(item.entry.content, m_textHolder);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setForegroundRole(QPalette::PlaceholderText);
            m_text = label;
        }
        // The holder keeps its place at the top of the column, so a replaced text does not land
        // below the attachments.
        m_textHolder->layout()->addWidget(m_text);
        applyFontSize();
    }
    m_board->setVisible(item.board.has_value());
    if (item.board) {
        const QString name = DisplayText::bounded(item.board->name);
        m_board->setFullText(name);
        m_board->setAccessibleName(tr("Filter completed entries by ") + name);
    }
    applyBoardLook();
    // One zone serves both the visible time and the spoken schedule, so the two agree.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const Timestamp now = ScheduleClock::sharedNow();
    m_schedule->setSchedule(item.entry.schedule, true);
    m_attachments->setEntry(item.entry);
    m_time->setText(DateTexts::shortTime(item.completionTime(), zone));
    // Read out by screen readers: a preview of "Buy milk" gives "Buy milk, completed", followed by
    // the schedule's spoken text when there is one.
    QStringList summary{EntryContentLimit::preview(item.entry.content) + QStringLiteral(", completed")};
    if (const QString spoken = item.entry.schedule.accessibilityLabel(true, now, zone); !spoken.isEmpty())
        summary.append(spoken);
    setAccessibleName(summary.join(QStringLiteral(", ")));
}

void CompletedTodoRow::applyBoardLook() {
    if (!m_item.board)
        return;
    // The board's own symbol and colour on a faint capsule of that colour; an unknown symbol gives the
    // board symbol. A board without a colour takes the accent, which changes with the appearance.
    const QColor tint = BoardSymbols::iconTint(m_item.board->iconColor, palette().color(QPalette::Highlight));
    QColor fill = tint;
    fill.setAlpha(qRound(0.12 * 255)); // in whole steps, as the style sheet draws it
    m_board->setIcon(BoardSymbols::icon(
        m_item.board->isArchived ? QStringLiteral("archivebox")
                                 : m_item.board->icon.value_or(QStringLiteral("square.grid.2x2.fill")),
        tint));
    // The name is small text: where the board's colour reads too faintly on its capsule (a light colour
    // on a light window, the accent on a dark one), it moves toward the text colour until it reads.
    const QColor capsule = ControlContrast::over(fill, palette().color(QPalette::Window));
    const QColor name = ControlContrast::reaching(tint, palette().color(QPalette::WindowText), capsule,
                                                  ControlContrast::textMinimum);
    // The radius is half the height of a line with its padding: a font height of 14 gives 14 / 2 +
    // 3 = 10, half of 14 + 3 + 3.
    const QString sheet = QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                                         "border-radius: %3px; padding: 3px 7px; }")
                              .arg(name.name(), fill.name(QColor::HexArgb))
                              .arg(m_board->fontMetrics().height() / 2 + 3);
    // Setting a style sheet makes Qt polish the button again, so an unchanged one is not set.
    if (m_board->styleSheet() != sheet)
        m_board->setStyleSheet(sheet);
}

// The pill's colours are fixed in its icon and style sheet and do not follow the palette by
// themselves. The labels do, as they name a palette role.
void CompletedTodoRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        applyBoardLook();
    QWidget::changeEvent(event);
}

void CompletedTodoRow::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// Painted by the row itself, so the selection lies beneath the child widgets, which Qt draws after
// their parent.
void CompletedTodoRow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_selected)
        TodoListScrollView::paintSelection(*this);
}

void CompletedTodoRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_actions.onSelect();
    // Taken here: the pane behind the list reads a click that reaches it as a click outside every row.
    event->accept();
}

void CompletedTodoRow::contextMenuEvent(QContextMenuEvent* event) {
    m_actions.onSelect();
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing; as a
    // child of the row it also goes when the row does.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString preview = EntryContentLimit::preview(m_item.entry.content);
    QAction* restore = SymbolMenu::addItem(*menu, QStringLiteral("arrow.uturn.backward"), tr("Restore"));
    connect(restore, &QAction::triggered, this, [this] { run(m_actions.onRestore); });
    restore->setToolTip(PlainTextMarkup::escaped(tr("Restore ") + preview));
    menu->addSeparator();
    QAction* remove =
        SymbolMenu::addItem(*menu, QStringLiteral("trash"), tr("Delete"), SymbolMenu::Role::destructive);
    connect(remove, &QAction::triggered, this, [this] { run(m_actions.onDelete); });
    remove->setToolTip(PlainTextMarkup::escaped(tr("Delete ") + preview));
    menu->popup(event->globalPos());
    event->accept();
}

void CompletedTodoRow::run(const std::function<Status()>& action) {
    const Status status = action();
    if (status)
        return;
    AlertDialog::show(this, tr("Unable to Complete Action"), UserFacingError::message(status.error()));
}

} // namespace varnik
