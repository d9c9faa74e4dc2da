#include "Features/EntryRows/TodoScheduleMetadataView.h"

#include "Features/Common/CaptionFont.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/Common/WrappedTextView.h"
#include "Features/EntryRows/TodoScheduleLine.h"
#include "Services/Reminders/ScheduleClock.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace varnik {

namespace {

QLabel* symbolLabel(const QString& name, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolPixmap::make(name, color, 11, label->devicePixelRatioF()));
    label->setAccessibleName(QString());
    return label;
}

// Shared by the layout and the width sum in arrangeParts(): if the two differed, the switch to
// stacked parts would come at the wrong width.
constexpr int partSpacing = 8;

} // namespace

TodoScheduleMetadataView::TodoScheduleMetadataView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(partSpacing);
    // Set on the view itself, so the texts created below inherit the smaller font.
    setFont(CaptionFont::smaller(font(), 1));
    m_calendar = symbolLabel(QStringLiteral("calendar"), QColor(0xff, 0x95, 0x00), this);
    m_due = new WrappedTextView(this);
    m_bell = symbolLabel(QStringLiteral("bell.fill"), QColor(0xaf, 0x52, 0xde), this);
    m_reminder = new WrappedTextView(this);
    for (WrappedTextView* label : {m_due, m_reminder}) {
        label->setTextFormat(Qt::PlainText);
        label->setForegroundRole(QPalette::PlaceholderText);
        // Where even a line of its own is too narrow, the text wraps rather than widen the row; with room
        // to spare it keeps to one line.
        label->setWordWrap(true);
        label->setPrefersOneLine(true);
    }
    // The due part and the reminder part: side by side, or one under the other in a narrow row.
    const auto part = [this](QLabel* symbol, QLabel* text) {
        auto* widget = new QWidget(this);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        // Symbol and text move from the view into the part's own widget, so hiding the part hides
        // both and frees its place in the outer layout.
        symbol->setParent(widget);
        text->setParent(widget);
        row->addWidget(symbol, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        return widget;
    };
    m_duePart = part(m_calendar, m_due);
    m_reminderPart = part(m_bell, m_reminder);
    m_layout->addWidget(m_duePart);
    m_layout->addWidget(m_reminderPart);
    m_layout->addStretch(1);
    // With no shared clock the view redraws only through setSchedule(). Passing this as context
    // ends the connection when the view is destroyed.
    if (ScheduleClock* clock = ScheduleClock::shared())
        connect(clock, &ScheduleClock::nowChanged, this, [this] { render(); });
    render();
}

void TodoScheduleMetadataView::setSchedule(const TodoSchedule& schedule, bool completed) {
    m_options.schedule = schedule;
    m_options.completed = completed;
    render();
}

// isVisibleTo(this) tells whether a text would show once the view does, so the result is right
// even before the view is on screen, when isVisible() would be false.
QString TodoScheduleMetadataView::text() const {
    QStringList parts;
    if (m_due->isVisibleTo(this))
        parts << m_due->text();
    if (m_reminder->isVisibleTo(this))
        parts << m_reminder->text();
    return parts.join(QLatin1Char(' '));
}

void TodoScheduleMetadataView::render() {
    const Timestamp now = ScheduleClock::sharedNow();
    const auto line =
        TodoScheduleLine::of(m_options.schedule, m_options.completed, now, ScheduleClock::systemTimeZone());
    m_calendar->setVisible(line.showsCalendar);
    m_due->setVisible(line.dueText.has_value());
    m_due->setText(line.dueText.value_or(QString()));
    // The label draws in its foreground role; an empty palette follows the row's (and the theme's) again.
    QPalette palette;
    if (line.isOverdue)
        palette.setColor(m_due->foregroundRole(), QColor(0xff, 0x3b, 0x30));
    m_due->setPalette(palette);
    m_bell->setVisible(line.reminderText.has_value());
    m_bell->setToolTip(line.reminderToolTip.value_or(QString()));
    m_reminder->setVisible(line.reminderText.has_value());
    m_reminder->setText(line.reminderText.value_or(QString()));
    m_duePart->setVisible(line.showsCalendar || line.dueText.has_value());
    m_reminderPart->setVisible(line.reminderText.has_value());
    setAccessibleName(line.accessibleText);
    // Comes last because the size hints it adds up depend on the texts and visibility set above.
    arrangeParts();
}

void TodoScheduleMetadataView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeParts();
}

// Adds up the width the shown parts need on one line. Parts of 120 and 90 need 120 + 8 + 90 = 218:
// at 218 they sit side by side, at 217 they stack. A hidden part adds neither width nor gap. The
// sum relies on setPrefersOneLine(true), which makes each text's hint its full unwrapped width.
void TodoScheduleMetadataView::arrangeParts() {
    int oneLine = 0;
    for (const QWidget* part : {m_duePart, m_reminderPart}) {
        if (!part->isHidden())
            oneLine += (oneLine > 0 ? partSpacing : 0) + part->sizeHint().width();
    }
    const auto direction = width() >= oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Without this test each resize would ask the parent layout for another pass, even with the
    // direction unchanged.
    if (m_layout->direction() != direction) {
        m_layout->setDirection(direction);
        // The height for a width changes with the direction: the row's layout asks again.
        updateGeometry();
    }
}

} // namespace varnik
