#include "Features/EntryRows/TodoScheduleEditor.h"

#include "AppState/AppPreferences.h"
#include "Features/Common/CaptionFont.h"
#include "Features/Common/DateTexts.h"
#include "Features/Common/PickerMenu.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/Common/SymbolView.h"
#include "Features/Common/TimeField.h"
#include "Features/Common/ToggleSwitchButton.h"
#include "Features/EntryRows/EntryViewActions.h"
#include "Features/EntryRows/ReminderDateTimeField.h"
#include "Features/EntryRows/TodoScheduleDraft.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Services/UserFacingError.h"
#include "Shared/CalendarDays.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnik {

namespace {

const QColor orange(0xff, 0x95, 0x00);
const QColor purple(0xaf, 0x52, 0xde);
const QColor red(0xff, 0x3b, 0x30);

// A caption in `color`, or without one in the secondary colour of the current appearance.
QLabel* captionLabel(const QString& text, QWidget* parent, const QColor& color = {}) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps markup in error messages or translations from being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(CaptionFont::smaller(label->font(), 1.5));
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    } else {
        // A role rather than a fixed colour lets the caption follow a palette change.
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    return label;
}

// A caption with a symbol in front of it, in `color` or, without one, in the secondary colour.
QWidget* symbolCaption(const QString& symbol, QLabel* text, const QColor& color, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new SymbolView({.name = symbol,
                                 .color = color.isValid() ? std::optional(color) : std::nullopt,
                                 .colorRole = QPalette::PlaceholderText},
                                row);
    icon->setFixedSize(12, 12);
    layout->addWidget(icon, 0, Qt::AlignTop);
    // The label moves into the row, so callers may create it without a parent. The row becomes the
    // label's parentWidget(), which is what refresh() shows and hides to make symbol and text
    // appear together.
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // The line takes the text colour at 15 percent opacity, so it fits light and dark palettes
    // alike.
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.15);
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

QWidget* sectionHeader(const QString& title, const QString& symbol, const QColor& color,
                       ToggleSwitchButton* toggle, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(header);
    icon->setPixmap(SymbolPixmap::make(symbol, color, 14, header->devicePixelRatioF()));
    auto* label = new QLabel(title, header);
    QFont medium = label->font();
    medium.setWeight(QFont::Medium);
    label->setFont(medium);
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch(1);
    // The switch is created without a parent by the section builders; the header takes ownership
    // of it here.
    toggle->setParent(header);
    layout->addWidget(toggle);
    return header;
}

QTime wallTime(Timestamp t, const QTimeZone& zone) {
    return isRepresentable(t) ? CalendarDays::localTime(t, zone) : QTime(9, 0);
}

QDate wallDate(Timestamp t, const QTimeZone& zone) {
    return isRepresentable(t) ? CalendarDays::localDate(t, zone) : QDate::currentDate();
}

// The moment of a wall-clock date and time, or `fallback` when the zone has none.
Timestamp moment(const QDate& date, const QTime& time, const QTimeZone& zone, Timestamp fallback) {
    // Seconds are cut off, so a field edited at 15:30:42 yields 15:30:00. Handlers pass the
    // draft's present value as `fallback`, which leaves the draft as it was when the wall-clock
    // time cannot be formed.
    const auto t = CalendarDays::timestampOfLocal(date, QTime(time.hour(), time.minute()), zone);
    return t && isRepresentable(*t) ? *t : fallback;
}

} // namespace

TodoScheduleEditor::TodoScheduleEditor(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    // The environment may come without preferences; the fixed default then serves as the base time
    // for presets on a due without a time.
    const int defaultMinutes = m_options.environment.preferences
                                   ? m_options.environment.preferences->defaultReminderMinutes()
                                   : AppPreferences::defaultReminderMinutesFallback;
    // The draft has to exist before build(), whose sections read its zone. Their handlers keep a
    // reference to that zone, so the draft must not be replaced while the editor lives.
    m_draft = std::make_unique<TodoScheduleDraft>(TodoScheduleDraft::Options{
        .original = m_options.original,
        .now = varnik::now(),
        .zone = QTimeZone::systemTimeZone(),
        .defaultReminderMinutes = defaultMinutes,
    });
    build();
    refresh();
    // Bring the permission state up to date without asking, so the denied notice is right.
    if (ReminderScheduler* scheduler = EntryViewActions::reminderScheduler(m_options.environment)) {
        // The status can arrive or change at a later moment; a full refresh then shows or hides
        // the denied notice.
        connect(scheduler, &ReminderScheduler::authorizationStatusChanged, this, [this] { refresh(); });
        scheduler->refreshAuthorization(false);
    }
}

// Members are destroyed before the QWidget base deletes the child widgets. The fields are
// therefore disconnected first, so that a late change signal cannot run a handler that reaches
// into the destroyed draft.
TodoScheduleEditor::~TodoScheduleEditor() {
    // A field that still has the focus takes its typed text as it goes, after the draft is gone.
    for (QDateTimeEdit* field : findChildren<QDateTimeEdit*>())
        field->disconnect(this);
}

TodoSchedule TodoScheduleEditor::draft() const {
    return m_draft->draft();
}

void TodoScheduleEditor::build() {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);
    setFixedWidth(360);

    auto* title = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto* titleIcon = new QLabel(title);
    titleIcon->setPixmap(SymbolPixmap::make(QStringLiteral("calendar"), palette().color(QPalette::WindowText),
                                            16, devicePixelRatioF()));
    auto* titleText = new QLabel(tr("Schedule"), title);
    QFont headline = titleText->font();
    headline.setBold(true);
    titleText->setFont(headline);
    titleLayout->addWidget(titleIcon);
    titleLayout->addWidget(titleText, 1);
    layout->addWidget(title);

    layout->addWidget(buildDueSection());
    layout->addWidget(divider(this));
    layout->addWidget(buildReminderSection());
    layout->addWidget(divider(this));

    // The label starts empty and refresh() shows it when the draft holds an error message.
    m_error = captionLabel(QString(), this, red);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_save = new QPushButton(tr("Save"), this);
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Closing is refused while a save is under way. Outside of that, Cancel drops the draft
        // without storing anything.
        if (!m_saving)
            m_options.onClose();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

QWidget* TodoScheduleEditor::buildDueSection() {
    const QTimeZone& zone = m_draft->zone();
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_hasDue = new ToggleSwitchButton(tr("Due Date"));
    layout->addWidget(sectionHeader(tr("Due Date"), QStringLiteral("calendar"), orange, m_hasDue, section));
    connect(m_hasDue, &QAbstractButton::toggled, this, [this](bool on) {
        // refresh() sets this switch too, and toggled fires for that as well. Without the guard
        // the handler would call refresh() again from inside refresh(). The other value handlers
        // of the form start with the same test for the same reason.
        if (m_refreshing)
            return;
        m_draft->setHasDue(on);
        refresh();
    });

    m_dueContent = new QWidget(section);
    auto* content = new QVBoxLayout(m_dueContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    auto* shortcuts = new QHBoxLayout;
    shortcuts->setSpacing(6);
    const std::pair<QString, int> choices[] = {{tr("Today"), 0}, {tr("Tomorrow"), 1}, {tr("In a week"), 7}};
    for (const auto& [title, days] : choices) {
        auto* button = new QPushButton(title, m_dueContent);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The loop variable is copied into the handler, which outlives the loop. No refresh guard
        // is needed, because refresh() never clicks these buttons.
        connect(button, &QPushButton::clicked, this, [this, days = days] {
            // The current time is read at the click, so an editor left open past midnight still
            // counts from the right day.
            m_draft->applyDueShortcut(days, varnik::now());
            refresh();
        });
        shortcuts->addWidget(button);
    }
    content->addLayout(shortcuts);

    m_calendar = new QCalendarWidget(m_dueContent);
    m_calendar->setAccessibleName(tr("Due"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Plain chevrons on the month bar, in place of the toolkit's coloured round arrows.
    for (const auto& [button, icon] : {std::pair{"qt_calendar_prevmonth", ":/icons/chevron.left.svg"},
                                       std::pair{"qt_calendar_nextmonth", ":/icons/chevron.right.svg"}}) {
        // The buttons are looked up by the object names QCalendarWidget gives them. If a name is
        // not found, the toolkit's own arrow simply stays.
        if (auto* arrow = m_calendar->findChild<QToolButton*>(QLatin1String(button)))
            arrow->setIcon(QIcon(QLatin1String(icon)));
    }
    content->addWidget(m_calendar, 0, Qt::AlignHCenter);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this, &zone] {
        if (m_refreshing)
            return;
        const Timestamp due = m_draft->due();
        // The calendar supplies just the date and the time of day comes from the present due: with
        // a due on 12 May at 15:30, choosing 14 May gives 14 May at 15:30.
        m_draft->setDue(moment(m_calendar->selectedDate(), wallTime(due, zone), zone, due));
        refresh();
    });

    auto* timeRow = new QHBoxLayout;
    m_hasTime = new QCheckBox(tr("Include Time"), m_dueContent);
    // This field edits the due when there is no window. With a window it is hidden and the End
    // field takes over the same value.
    m_time = new TimeField(m_dueContent);
    m_time->setAccessibleName(tr("Time"));
    timeRow->addWidget(m_hasTime);
    timeRow->addStretch(1);
    timeRow->addWidget(m_time);
    content->addLayout(timeRow);
    m_hasWindow = new QCheckBox(tr("Time window"), m_dueContent);
    content->addWidget(m_hasWindow);
    connect(m_hasTime, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        m_draft->setHasTime(on);
        refresh();
    });
    connect(m_hasWindow, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        m_draft->setHasWindow(on);
        refresh();
    });

    m_windowContent = new QWidget(m_dueContent);
    auto* window = new QVBoxLayout(m_windowContent);
    window->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QHBoxLayout;
    m_start = new TimeField(m_windowContent);
    m_end = new TimeField(m_windowContent);
    m_start->setAccessibleName(tr("Start"));
    m_end->setAccessibleName(tr("End"));
    fields->addWidget(new QLabel(tr("Start"), m_windowContent));
    fields->addWidget(m_start);
    fields->addStretch(1);
    fields->addWidget(new QLabel(tr("End"), m_windowContent));
    fields->addWidget(m_end);
    window->addLayout(fields);
    window->addWidget(captionLabel(
        tr("The end time is the deadline. Reminder presets count back from the end time."), m_windowContent));
    // No parent is given here because symbolCaption() puts the label into its own row.
    m_windowInvalid = captionLabel(tr("Choose a start time before the end time on this date."), nullptr, red);
    window->addWidget(
        symbolCaption(QStringLiteral("exclamationmark.circle"), m_windowInvalid, red, m_windowContent));
    content->addWidget(m_windowContent);

    // Shared by the Time and End fields, since both edit the due: the end of a window is the
    // deadline. The due's date is kept and its time replaced, after which refresh() brings both
    // fields to the same time.
    const auto setDueTime = [this, &zone](const QTime& time) {
        if (m_refreshing)
            return;
        const Timestamp due = m_draft->due();
        m_draft->setDue(moment(wallDate(due, zone), time, zone, due));
        refresh();
    };
    connect(m_time, &QTimeEdit::timeChanged, this, setDueTime);
    connect(m_end, &QTimeEdit::timeChanged, this, setDueTime);
    connect(m_start, &QTimeEdit::timeChanged, this, [this, &zone](const QTime& time) {
        if (m_refreshing)
            return;
        const Timestamp start = m_draft->start();
        m_draft->setStart(moment(wallDate(start, zone), time, zone, start));
        refresh();
    });
    // Text that stops or starts being readable changes whether Save is allowed even though the
    // field's time has not changed, so it needs a refresh of its own.
    for (TimeField* field : {m_time, m_start, m_end})
        connect(field, &TimeField::typedTextValidityChanged, this, [this] { refreshUnlessRefreshing(); });
    layout->addWidget(m_dueContent);
    return section;
}

QWidget* TodoScheduleEditor::buildReminderSection() {
    const QTimeZone& zone = m_draft->zone();
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_hasReminder = new ToggleSwitchButton(tr("Reminder"));
    layout->addWidget(sectionHeader(tr("Reminder"), QStringLiteral("bell"), purple, m_hasReminder, section));
    connect(m_hasReminder, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        m_draft->setHasReminder(on);
        refresh();
    });

    m_reminderContent = new QWidget(section);
    auto* content = new QVBoxLayout(m_reminderContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);
    auto* presetRow = new QHBoxLayout;
    m_preset = new PickerMenu(m_reminderContent);
    m_preset->setAccessibleName(tr("Remind me"));
    // Each item carries its preset's number as data. refresh() also uses that number as the item's
    // index, so the enum values must run from 0 in the order of this list.
    for (TodoReminderPreset preset : allTodoReminderPresets)
        m_preset->addItem(title(preset), int(preset));
    // The custom choice has to stay last: refresh() selects it as count() - 1 and leaves it out
    // when it disables the presets. Its -1 cannot collide with a preset's number.
    m_preset->addItem(tr("Custom date & time"), -1);
    presetRow->addWidget(new QLabel(tr("Remind me"), m_reminderContent));
    presetRow->addWidget(m_preset, 1);
    content->addLayout(presetRow);
    connect(m_preset, &QComboBox::currentIndexChanged, this, [this] {
        if (m_refreshing)
            return;
        const int value = m_preset->currentData().toInt();
        // Choosing the custom item clears the preset but not the reminder, so the date field
        // appears with the moment the last preset gave.
        m_draft->setReminderPreset(value < 0 ? std::nullopt
                                             : std::optional<TodoReminderPreset>(TodoReminderPreset(value)));
        refresh();
    });

    m_reminder = new ReminderDateTimeField(m_reminderContent);
    m_reminder->setAccessibleName(tr("Remind me"));
    content->addWidget(m_reminder);
    // The sample in the message is the field's own value at build time, written in the format the
    // field uses, so it shows a form that matches the user's locale.
    m_reminderUnreadable =
        captionLabel(tr("Type a date and time like “%1”.")
                         .arg(QLocale().toString(m_reminder->dateTime(), DateTexts::dateTimeFieldFormat())),
                     nullptr, red);
    content->addWidget(symbolCaption(QStringLiteral("exclamationmark.circle"), m_reminderUnreadable, red,
                                     m_reminderContent));
    connect(m_reminder, &ReminderDateTimeField::typedTextValidityChanged, this,
            [this] { refreshUnlessRefreshing(); });
    // Whether the reminder lies in the past follows the typing, before the text is taken.
    connect(m_reminder, &ReminderDateTimeField::typedMomentChanged, this,
            [this, &zone](const QDateTime& value) {
                if (m_refreshing)
                    return;
                // Going through setReminder() also clears an earlier error message as soon as the
                // typed moment differs from the draft.
                m_draft->setReminder(moment(value.date(), value.time(), zone, m_draft->reminder()));
                refresh();
            });
    // Covers changes to the field's value itself. If typing has already brought the draft to the
    // same moment, setReminder() finds nothing new and returns.
    connect(m_reminder, &QDateTimeEdit::dateTimeChanged, this, [this, &zone](const QDateTime& value) {
        if (m_refreshing)
            return;
        m_draft->setReminder(moment(value.date(), value.time(), zone, m_draft->reminder()));
        refresh();
    });
    // Repeats the moment worked out from the preset, since the date field is hidden while a preset
    // is chosen.
    m_presetReminder = captionLabel(QString(), nullptr);
    content->addWidget(symbolCaption(QStringLiteral("bell"), m_presetReminder, {}, m_reminderContent));
    m_baseTime = captionLabel(QString(), m_reminderContent);
    content->addWidget(m_baseTime);
    m_reminderPast = captionLabel(tr("Choose a reminder in the future."), nullptr, red);
    content->addWidget(
        symbolCaption(QStringLiteral("exclamationmark.circle"), m_reminderPast, red, m_reminderContent));
    m_permissionDenied = captionLabel(
        tr("Notifications are disabled on this desktop. Your reminder can still be saved. Enable them in "
           "Varnik Settings → Notifications."),
        nullptr);
    content->addWidget(
        symbolCaption(QStringLiteral("bell.slash"), m_permissionDenied, {}, m_reminderContent));
    layout->addWidget(m_reminderContent);
    return section;
}

void TodoScheduleEditor::refresh() {
    // From here to the end, signals from the fields are ignored. An early return added in between
    // would leave the flag set and the form deaf to input.
    m_refreshing = true;
    const TodoScheduleDraft& draft = *m_draft;
    const QTimeZone& zone = draft.zone();
    // One reading serves the whole pass, so the past-reminder notice and the Save button cannot
    // disagree.
    const Timestamp now = varnik::now();

    m_hasDue->setChecked(draft.hasDue());
    m_dueContent->setVisible(draft.hasDue());
    m_calendar->setSelectedDate(wallDate(draft.due(), zone));
    m_hasTime->setChecked(draft.hasTime());
    m_time->setVisible(draft.hasTime() && !draft.hasWindow());
    m_time->setTime(wallTime(draft.due(), zone));
    m_hasWindow->setVisible(draft.hasTime());
    m_hasWindow->setChecked(draft.hasWindow());
    m_windowContent->setVisible(draft.hasTime() && draft.hasWindow());
    m_start->setTime(wallTime(draft.start(), zone));
    m_end->setTime(wallTime(draft.due(), zone));
    // The parent is the caption row that holds the symbol and the text; hiding just the label
    // would leave the symbol behind.
    m_windowInvalid->parentWidget()->setVisible(draft.windowIsInvalid());

    m_hasReminder->setChecked(draft.hasReminder());
    m_reminderContent->setVisible(draft.hasReminder());
    const auto preset = draft.reminderPreset();
    m_preset->setCurrentIndex(preset ? int(*preset) : m_preset->count() - 1);
    auto* presetModel = qobject_cast<QStandardItemModel*>(m_preset->model());
    // Presets need a due to count back from, so without one they are greyed out. The bound skips
    // the last item: with seven items, indexes 0 to 5 change and the custom choice at 6 stays
    // available.
    for (int index = 0; presetModel && index + 1 < m_preset->count(); ++index)
        presetModel->item(index)->setEnabled(draft.hasDue());
    m_reminder->setVisible(!preset);
    // A preset replaces whatever was typed; "Custom date & time" brings back the reminder it left.
    if (preset)
        m_reminder->dropTypedText();
    // Writing the value back during typing would replace the half-finished text, so the field is
    // left alone until the text has been taken or dropped.
    if (isRepresentable(draft.reminder()) && !m_reminder->isTyping())
        m_reminder->setDateTime(CalendarDays::localDateTime(draft.reminder(), zone));
    // A hidden field cannot hold up Save. isVisibleTo() is asked instead of isVisible() because
    // the first refresh runs in the constructor, before the editor is on screen. The field's
    // visibility must already be set above.
    const bool reminderReadable = !m_reminder->isVisibleTo(this) || m_reminder->typedTextIsValid();
    m_reminderUnreadable->parentWidget()->setVisible(!reminderReadable);
    m_presetReminder->parentWidget()->setVisible(preset.has_value());
    m_presetReminder->setText(DateTexts::abbreviatedDateTime(draft.reminder(), zone));
    const bool showsBaseTime = draft.hasDue() && !draft.hasTime();
    m_baseTime->setVisible(showsBaseTime);
    if (showsBaseTime) {
        // Names the time the presets count from: with default minutes of 540 that is 9:00 on the
        // due's day. The due itself stands in when that time cannot be formed.
        const Timestamp base = draft.defaultReminderAnchor(draft.due()).value_or(draft.due());
        m_baseTime->setText(
            tr("Without a due time, presets count back from %1.").arg(DateTexts::shortTime(base, zone)));
    }
    m_reminderPast->parentWidget()->setVisible(draft.reminderIsPast(now));
    const ReminderScheduler* scheduler = EntryViewActions::reminderScheduler(m_options.environment);
    // Without a scheduler there is no permission state to report, and the notice stays hidden.
    m_permissionDenied->parentWidget()->setVisible(scheduler && scheduler->authorizationStatus() ==
                                                                    NotificationAuthorizationStatus::denied);

    m_error->setVisible(draft.errorMessage().has_value());
    m_error->setText(draft.errorMessage().value_or(QString()));
    // Locks the form during a save and unlocks it afterwards. Save is itself a direct child, so
    // its own rule has to come after this loop, which would otherwise enable it again.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(!m_saving);
    bool timesReadable = true;
    // Just the time fields in use are judged: Time without a window, Start and End with one.
    // Unreadable text left in a hidden field does not matter.
    for (const TimeField* field : {m_time, m_start, m_end})
        timesReadable = timesReadable && (!field->isVisibleTo(this) || field->typedTextIsValid());
    m_save->setEnabled(!m_saving && !draft.reminderIsPast(now) && !draft.windowIsInvalid() &&
                       reminderReadable && timesReadable);
    m_refreshing = false;
}

void TodoScheduleEditor::refreshUnlessRefreshing() {
    // A field that refuses or takes its text again while the editor fills it in is read by that pass.
    if (!m_refreshing)
        refresh();
}

void TodoScheduleEditor::save() {
    // Save can be reached by the button and by the Return key, so a second call during a running
    // save ends here.
    if (m_saving)
        return;
    // A reminder still being typed is taken first, as Return in the field takes it.
    if (m_reminder->isVisibleTo(this) && !m_reminder->takeTypedText())
        return;
    const TodoSchedule schedule = m_draft->draft();
    // The check is repeated with the current time, because a reminder that was still ahead at the
    // last refresh may have passed while the editor stood open.
    if (const Status checked = m_draft->check(varnik::now()); !checked) {
        m_draft->setErrorMessage(checked.error().errorDescription());
        refresh();
        return;
    }
    // Set before the refresh so that it locks the form, and before the store step, which may run
    // at once and reach finishSave() within this call.
    m_saving = true;
    refresh();
    // The save runs on from here with its own copies: the popover may close meanwhile.
    const auto store = [editor = QPointer<TodoScheduleEditor>(this), onSave = m_options.onSave, schedule] {
        // The guard is tested after onSave(), since the editor may disappear before or during the
        // store. The schedule is stored in either case; just the report back is skipped.
        const Status status = onSave(schedule);
        if (editor)
            editor->finishSave(status);
    };
    ReminderScheduler* scheduler = EntryViewActions::reminderScheduler(m_options.environment);
    // A new or changed reminder asks for permission first and stores as the follow-up. The store
    // step does not look at the answer, so a refusal does not stop the save. Otherwise it runs
    // directly.
    if (m_draft->reminderChanged() && scheduler)
        scheduler->refreshAuthorization(true, store);
    else
        store();
}

void TodoScheduleEditor::finishSave(const Status& status) {
    // Cleared before either refresh below, which would otherwise leave the form locked.
    m_saving = false;
    if (status) {
        refresh();
        // Closing comes last, because the callback may lead to the end of this editor.
        m_options.onClose();
        return;
    }
    // On failure the editor stays open with the draft untouched, so the user can correct it and
    // save again.
    m_draft->setErrorMessage(UserFacingError::message(status.error()));
    refresh();
}

// Handles the keys that the focused field leaves over: Escape closes without saving and Return or
// Enter saves.
void TodoScheduleEditor::keyPressEvent(QKeyEvent* event) {
    if (m_saving) {
        // Keys are swallowed during a save, so Escape can neither close the editor here nor travel
        // on to a parent.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_options.onClose();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The button's state carries the rules worked out in refresh(). When Save is disabled the
        // key is still consumed and nothing happens.
        if (m_save->isEnabled())
            save();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace varnik
