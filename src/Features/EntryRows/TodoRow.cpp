#include "Features/EntryRows/TodoRow.h"

#include "AppState/AppPreferences.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/CaptionFont.h"
#include "Features/Common/EntryTextDigest.h"
#include "Features/Common/WrappedTextView.h"
#include "Features/Editor/EditorCommitView.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/DraftChange.h"
#include "Features/EntryRows/EntryAttachmentButton.h"
#include "Features/EntryRows/EntryViewActions.h"
#include "Features/EntryRows/OversizedEntryView.h"
#include "Features/EntryRows/PlacingBoxLayout.h"
#include "Features/EntryRows/TodoCompletionButton.h"
#include "Features/EntryRows/TodoScheduleButton.h"
#include "Features/EntryRows/TodoScheduleMetadataView.h"
#include "Features/EntryRows/WidgetVisibility.h"
#include "Models/Entry.h"
#include "RichText/RichTextSerializer.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Services/UserFacingError.h"
#include "Shared/EntryContentLimit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace varnik {

namespace {

// Beyond inline editing by its plain text, or by the formatted text its record stores (read only for the
// rows shown, as the board's rows read it).
bool isOversized(const EntryViewEnvironment& environment, const BoardEntrySnapshot& entry) {
    // A size of 0 stands for no formatted text, so this tests the plain text alone and spares the
    // record lookup when that already decides.
    if (entry.contentOverLimits || BoardEntrySnapshot::isOversized(entry.content, 0))
        return true;
    const Entry* stored = EntryViewActions::entry(environment, entry.id);
    // Without a record or formatted text, the plain text has already passed the only test that
    // applies.
    if (!stored || !stored->richTextData())
        return false;
    return BoardEntrySnapshot::isOversized(entry.content, stored->richTextData()->size());
}

} // namespace

TodoRow::TodoRow(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    auto* layout = new PlacingBoxLayout(this);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(8);
    // The circle and the trailing buttons are placed from the top, then moved level with the text's middle.
    layout->placed = [this] { alignToText(); };
    m_complete = new TodoCompletionButton(this);
    layout->addWidget(m_complete, 0, Qt::AlignTop);
    connect(m_complete, &QAbstractButton::clicked, this, [this] {
        if (const Status status = m_options.onComplete(); !status)
            showError(status.error());
    });

    m_column = new QVBoxLayout;
    m_column->setSpacing(3);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Empty, it takes no room; it holds the circle when the circle goes above the text.
    m_aboveLine = new QHBoxLayout;
    m_aboveLine->setContentsMargins(0, 0, 0, 0);
    m_aboveLine->addStretch(1);
    m_column->addLayout(m_aboveLine);
    m_text = new WrappedTextView(this);
    m_text->setTextFormat(Qt::PlainText);
    // The row gives the text its width; the text wraps to it, inside a word wider than the row.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_text->setAccessibleDescription(tr("Double-click to edit"));
    // Mouse events pass through the label to the row, whose mouseDoubleClickEvent compares the
    // position with the label's geometry.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_column->addWidget(m_text);
    // The schedule line and the notification hint under it are made when first shown: most todos have
    // neither.
    layout->addLayout(m_column, 1);

    m_attach =
        new EntryAttachmentButton({.environment = m_options.environment, .entry = m_options.entry}, this);
    m_scheduleButton =
        new TodoScheduleButton({.environment = m_options.environment, .entry = m_options.entry}, this);
    m_trailing = new QHBoxLayout;
    // The nested layout takes the row's spacing, so the gap between the two buttons equals the gap
    // before them, which attachmentWidth and scheduleWidth count on.
    m_trailing->setSpacing(layout->spacing());
    m_trailing->addWidget(m_attach, 0, Qt::AlignTop);
    m_trailing->addWidget(m_scheduleButton, 0, Qt::AlignTop);
    layout->addLayout(m_trailing);

    m_commitView = new EditorCommitView(this);
    m_commitView->commit = [this] {
        if (m_options.isEditing)
            commitEditing();
    };
    m_commitView->canLeave = [this] { return canLeave(); };
    m_commitView->unsaved = [this]() -> std::optional<UnsavedEdit> {
        // A draft is reported only if it was typed in or failed to save, and still differs from
        // the entry. If a refresh brings the same text as the draft, there is nothing left to
        // keep.
        if (!m_options.isEditing || !(m_didFailToSave || m_draftPending) ||
            m_editingContent == m_options.entry.content)
            return std::nullopt;
        return UnsavedEdit{.entryID = m_options.entry.id,
                           .boardID = m_options.entry.boardID,
                           .type = EntryType::todo,
                           .text = RichTextSerializer::plainRichText(m_editingContent),
                           .base = m_base};
    };

    // The hint depends on the permission as well as on the entry, so it is worked out again when
    // the permission changes, without waiting for setEntry.
    if (ReminderScheduler* scheduler = EntryViewActions::reminderScheduler(m_options.environment))
        connect(scheduler, &ReminderScheduler::authorizationStatusChanged, this,
                [this] { updateNotificationHint(); });
    if (AppPreferences* preferences = m_options.environment.preferences)
        connect(preferences, &AppPreferences::fontSizeChanged, this, [this] { showText(); });

    // Comes after all the parts are made: setEntry fills the text and both buttons, and its
    // updateControls call uses the commit view.
    setEntry(m_options.entry);
    // The editor is opened directly because setEditing(true) would return at once, isEditing being
    // true already.
    if (m_options.isEditing)
        showEditor();
}

TodoRow::~TodoRow() {
    // The editor reports the loss of focus while it goes; this row is half gone by then.
    m_acceptsEditorCallbacks = false;
    // Deleted here and not left to QWidget's destructor, which runs only after this row's members,
    // the flag above among them, are gone.
    delete m_editor;
}

void TodoRow::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
    m_complete->setCompleted(entry.isCompleted);
    m_complete->setAccessibleName(tr("Complete %1").arg(EntryContentLimit::preview(entry.content)));
    if (!m_schedule && !entry.schedule.isEmpty()) {
        m_schedule = new TodoScheduleMetadataView({}, this);
        // The schedule line belongs above the hint, whichever was made first. With a hint at index
        // 2 the line is inserted at 2 and pushes the hint to 3; without one, -1 appends it.
        m_column->insertWidget(m_notificationHint ? m_column->indexOf(m_notificationHint) : -1, m_schedule);
    }
    if (m_schedule) {
        m_schedule->setSchedule(entry.schedule, false);
        m_schedule->setVisible(!entry.schedule.isEmpty());
    }
    m_attach->setEntry(entry);
    m_scheduleButton->setEntry(entry);
    if (isOversized(m_options.environment, entry) && !m_oversized) {
        m_oversized = new OversizedEntryView({.environment = m_options.environment, .entry = entry}, this);
        // Goes right after the circle's line, the place where showEditor puts the editor.
        m_column->insertWidget(m_column->indexOf(m_aboveLine) + 1, m_oversized);
    } else if (m_oversized) {
        m_oversized->setEntry(entry);
    }
    showText();
    updateNotificationHint();
    updateControls();
}

void TodoRow::setEditing(bool editing) {
    if (editing == m_options.isEditing)
        return;
    // Set before the editor opens or goes, as the commit view's callbacks read it to tell whether
    // there is an edit to save.
    m_options.isEditing = editing;
    if (editing) {
        showEditor();
    } else {
        removeEditor();
    }
    updateControls();
}

// Brings the label's visibility, font, colour and text in line with the entry, the Font Size and
// the circle's place. It runs again whenever one of these changes or the editor goes.
void TodoRow::showText() {
    const bool oversized = m_oversized != nullptr;
    WidgetVisibility::set(*m_text, !oversized && !m_editor);
    if (m_oversized)
        m_oversized->setVisible(true);
    QFont font = m_text->font();
    const int points = m_options.environment.preferences ? int(m_options.environment.preferences->fontSize())
                                                         : int(AppPreferences::FontSize::standard);
    font.setPointSize(points);
    font.setStrikeOut(m_options.entry.isCompleted);
    m_text->setFont(font);
    // A line of text lower than the circle stands in the circle's middle; the row keeps its height.
    const int lift = m_completionAbove || oversized
                         ? 0
                         : std::max(0, (m_complete->sizeHint().height() - QFontMetrics(font).height()) / 2);
    m_column->setContentsMargins(0, lift, 0, 0);
    m_text->setForegroundRole(m_options.entry.isCompleted ? QPalette::PlaceholderText : QPalette::WindowText);
    m_text->setText(m_options.entry.content);
}

QWidget* TodoRow::textArea() const {
    if (m_oversized)
        return m_oversized;
    if (m_editor)
        return m_editor;
    return m_text;
}

double TodoRow::textCenter() const {
    // The row's controls stand level with the circle, on the line above the text.
    if (m_completionAbove)
        return m_complete->y() + m_complete->height() / 2.0;
    const QWidget* area = textArea();
    // The middle of the whole text, not of its first line: an area at 6 and 40 high gives 26.
    return area->y() + area->height() / 2.0;
}

// Runs after the layout has placed everything, and changes positions only, not sizes.
void TodoRow::alignToText() {
    const double middle = textCenter();
    const auto centre = [middle](QWidget& control) {
        QRect placed = control.geometry();
        // For a middle of 26 and a button 22 high the top is 26 - 11 = 15. A middle of 8 would
        // give -3, so the top is held at 0 and the button stays inside the row.
        placed.moveTop(std::max(0, int(std::floor(middle - placed.height() / 2.0))));
        // A control already in place is left alone, so a settled layout causes no more geometry
        // changes.
        if (placed != control.geometry())
            control.setGeometry(placed);
    };
    // Above the text the circle itself defines the middle, so it stays where its own line put it.
    if (!m_completionAbove)
        centre(*m_complete);
    for (QWidget* button : {static_cast<QWidget*>(m_attach), static_cast<QWidget*>(m_scheduleButton)})
        centre(*button);
    // Hosts hear only of real moves. The starting value of -1 lies above the row, so the first
    // placing is reported too.
    if (middle != m_placedTextCenter) {
        m_placedTextCenter = middle;
        Q_EMIT textCenterChanged();
    }
}

int TodoRow::textInset() const {
    // Taken from the size hint, so it holds before the first layout: 22 + 8 = 30. It doesn't
    // depend on where the circle stands now.
    return m_complete->sizeHint().width() + layout()->spacing();
}

void TodoRow::setCompletionAboveText(bool above, int lead) {
    // Beside the text the circle's line is empty and must take no room, so `lead` is ignored then.
    const int margin = above ? lead : 0;
    if (above == m_completionAbove) {
        // In the same mode only the room before the circle can differ, and the circle isn't taken
        // out and put back.
        if (m_aboveLine->contentsMargins().left() != margin)
            m_aboveLine->setContentsMargins(margin, 0, 0, 0);
        return;
    }
    m_completionAbove = above;
    m_aboveLine->setContentsMargins(margin, 0, 0, 0);
    // The cast relies on the constructor having installed a horizontal box layout.
    auto* line = static_cast<QHBoxLayout*>(layout());
    if (above) {
        line->removeWidget(m_complete);
        // Index 0 is before the stretch added in the constructor, which takes the rest of the line
        // and keeps the circle at the left.
        m_aboveLine->insertWidget(0, m_complete, 0, Qt::AlignLeft);
    } else {
        m_aboveLine->removeWidget(m_complete);
        line->insertWidget(0, m_complete, 0, Qt::AlignTop);
    }
    // The text's lift depends on where the circle stands, so it is worked out again.
    showText();
}

QRect TodoRow::completionGeometry() const {
    return m_complete->geometry();
}

int TodoRow::attachmentWidth() const {
    return m_attach->sizeHint().width() + layout()->spacing();
}

int TodoRow::scheduleWidth() const {
    return m_scheduleButton->sizeHint().width() + layout()->spacing();
}

void TodoRow::setTrailingButtonsShown(TrailingButtons shown) {
    WidgetVisibility::set(*m_attach, shown.attachment);
    // Hiding the button while its popover is open would take away what the popover hangs on.
    WidgetVisibility::set(*m_scheduleButton, shown.schedule || m_scheduleButton->isEditorShown());
}

void TodoRow::showEditor() {
    // Oversized text is never edited inline, and a second call must not replace an open editor and
    // its draft.
    if (m_oversized || m_editor)
        return;
    m_editingContent = m_options.entry.content;
    m_draftPending = false;
    // What the todo is as its editing begins: text kept at a session end replaces only that.
    const Entry* stored = EntryViewActions::entry(m_options.environment, m_options.entry.id);
    m_base = stored ? std::optional(EntryTextDigest::of(*stored)) : std::nullopt;
    m_editor = new RichTextEditor({.placeholder = tr("Todo"),
                                   .allowsFormatting = false,
                                   .onTextChange =
                                       [this](const AttributedString& text) {
                                           // False while the row takes the editor down, when a
                                           // late callback must not change the draft or start a
                                           // save.
                                           if (!m_acceptsEditorCallbacks)
                                               return;
                                           m_editingContent = text.string();
                                           m_draftPending = true;
                                       },
                                   .onEditingEnded =
                                       [this] {
                                           // An alert can take the focus and so end the editing;
                                           // without the error test, that would try the failed
                                           // save again.
                                           if (m_acceptsEditorCallbacks && !m_showingError)
                                               commitEditing();
                                       },
                                   .onSubmit =
                                       [this](const AttributedString& before, const AttributedString& after) {
                                           if (!m_acceptsEditorCallbacks)
                                               return;
                                           if (!m_options.onContinue)
                                               commitEditing();
                                           else
                                               submit(before.string(), after.string());
                                       },
                                   .onEscape =
                                       [this] {
                                           if (m_acceptsEditorCallbacks)
                                               cancelEditing();
                                       },
                                   .preferences = m_options.environment.preferences},
                                  this);
    m_editor->setText(RichTextSerializer::plainRichText(m_editingContent));
    m_column->insertWidget(m_column->indexOf(m_aboveLine) + 1, m_editor);
    m_text->hide();
    m_editor->setFocused(true);
}

void TodoRow::removeEditor() {
    if (!m_editor)
        return;
    // Comes before the test below, which reads the flag and draft that the text callback sets.
    m_editor->publishPendingChange();
    // The host ended editing without the row: keep a changed draft.
    if (m_draftPending && DraftChange::changesTodo(m_editingContent, m_options.entry.content) &&
        !m_showingError) {
        m_options.isEditing = true;
        commitEditing();
        m_options.isEditing = false;
    }
    // Hiding the editor can take its focus, and the resulting end-of-editing callback must not
    // commit a second time.
    m_acceptsEditorCallbacks = false;
    // Cleared before showText runs, which keeps the label hidden as long as m_editor is set.
    RichTextEditor* editor = std::exchange(m_editor, nullptr);
    editor->hide();
    editor->deleteLater();
    m_acceptsEditorCallbacks = true;
    showText();
}

void TodoRow::commitEditing() {
    // One failed attempt, one alert: the window's commit before it leaves, right after the click outside
    // that failed, neither saves again nor stacks a second alert.
    if (m_showingError)
        return;
    if (m_editor)
        m_editor->publishPendingChange();
    // A blank draft, or one that leaves the todo as it is, ends the edit without a save.
    if (m_editingContent.trimmed().isEmpty() ||
        !DraftChange::changesTodo(m_editingContent, m_options.entry.content)) {
        cancelEditing();
        return;
    }
    if (const Status status = m_options.onUpdate(m_editingContent); !status) {
        // The draft and m_draftPending stay as they are, so the text can still be saved or
        // reported as unsaved, while canLeave turns false.
        m_didFailToSave = true;
        showError(status.error());
        return;
    }
    m_didFailToSave = false;
    m_draftPending = false;
    m_options.onFinishEditing();
    if (m_editor)
        m_editor->setFocused(false);
}

void TodoRow::submit(const QString& before, const QString& after) {
    if (before.trimmed().isEmpty()) {
        commitEditing();
        return;
    }
    // Unchanged, nothing is saved; Return still moves on to the next todo.
    if (DraftChange::changesTodo(before, m_options.entry.content)) {
        if (const Status status = m_options.onUpdate(before); !status) {
            m_didFailToSave = true;
            showError(status.error());
            return;
        }
    }
    // The draft becomes the part kept here before the focus goes, because a commit at the end of
    // editing compares m_editingContent with the entry.
    m_editingContent = before;
    m_didFailToSave = false;
    m_draftPending = false;
    if (m_editor)
        m_editor->setFocused(false);
    m_options.onContinue(after);
}

void TodoRow::cancelEditing() {
    // Cleared before the host is told: it may answer with setEditing(false), and removeEditor
    // saves a draft still marked as pending.
    m_didFailToSave = false;
    m_draftPending = false;
    m_editingContent = m_options.entry.content;
    m_options.onFinishEditing();
    if (m_editor)
        m_editor->setFocused(false);
}

void TodoRow::showError(const Error& error) {
    // Set before the alert opens, since losing the focus to it could already call for a commit. It
    // stays set until OK is pressed.
    m_showingError = true;
    AlertDialog::show(
        this, tr("Unable to Complete Action"), UserFacingError::message(error),
        {{.title = tr("OK"), .role = AlertDialog::Button::Role::cancel, .action = [row = QPointer(this)] {
              if (!row)
                  return;
              row->m_showingError = false;
              // Still editing after a failed save: the keys go to the draft again (a click outside that
              // failed may have moved the keyboard away), so Escape and typing act on it.
              if (row->m_options.isEditing && row->m_editor)
                  row->m_editor->setFocused(true);
          }}});
}

void TodoRow::updateControls() {
    const bool editing = m_options.isEditing;
    m_commitView->setEndsEditingOnOutsideClick(editing);
    m_complete->setEnabled(!editing && !m_options.entry.isCompleted);
    m_attach->setEnabled(!editing);
    m_scheduleButton->setEnabled(!editing);
}

void TodoRow::updateNotificationHint() {
    const ReminderScheduler* scheduler = EntryViewActions::reminderScheduler(m_options.environment);
    const auto status =
        scheduler ? scheduler->authorizationStatus() : NotificationAuthorizationStatus::notDetermined;
    // A deadline without a reminder shows no hint. Without a scheduler the status counts as not
    // determined.
    const bool shown = m_options.entry.schedule.reminderDate.has_value() && !allowsNotifications(status);
    if (shown && !m_notificationHint) {
        m_notificationHint = new WrappedTextView(tr("Notifications disabled on this desktop"), this);
        m_notificationHint->setTextFormat(Qt::PlainText);
        m_notificationHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_notificationHint->setForegroundRole(QPalette::PlaceholderText);
        m_notificationHint->setFont(CaptionFont::smaller(m_notificationHint->font(), 2));
        m_notificationHint->setWordWrap(true); // a narrow row wraps it rather than cutting it off
        // Added at the column's end; setEntry looks up its index to put a later schedule line
        // above it.
        m_column->addWidget(m_notificationHint);
    }
    if (m_notificationHint)
        WidgetVisibility::set(*m_notificationHint, shown);
}

void TodoRow::mouseDoubleClickEvent(QMouseEvent* event) {
    // Both the click and the label's geometry are in the row's coordinates. The label is hidden
    // while the editor or the oversized view is shown, so a double-click there goes to the base
    // class.
    if (!m_options.isEditing && m_text->isVisible() &&
        m_text->geometry().contains(event->position().toPoint())) {
        m_options.onBeginEditing();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TodoRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace varnik
