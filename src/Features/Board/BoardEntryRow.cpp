/*
 * Shows one board entry as a row: a line with the check box, drag handle, insert button, content
 * view and attachment button, and below it the attachment strip and the file-drop hint. The row
 * keeps its own copy of the entry, its heavy data and its flags; setEntry and setFlags replace
 * them and then refresh the views. What the user does goes to the BoardController by entry ID.
 * shownControls decides from width, text size, hover and selection which controls fit,
 * updateAccessories applies that, and alignControls and placeCheckAbove position them. Drags over
 * the row meet in handleDrag, whose file-drop state drives both the painted frame and the hint.
 */
#include "Features/Board/BoardEntryRow.h"

#include "Features/Board/BoardController.h"
#include "Features/Board/BoardErrorDialog.h"
#include "Features/Board/EntryContextMenu.h"
#include "Features/Board/EntryDragHandleView.h"
#include "Features/Board/EntryDropDecision.h"
#include "Features/Board/EntryRowControlRules.h"
#include "Features/Board/FileDropHintView.h"
#include "Features/Common/DragPicture.h"
#include "Features/Common/EntryDragPayload.h"
#include "Features/EntryRows/EntryAttachmentButton.h"
#include "Features/EntryRows/EntryAttachmentsView.h"
#include "Features/EntryRows/EntryFileDrop.h"
#include "Features/EntryRows/EntryInsertionMenu.h"
#include "Features/EntryRows/OversizedEntryView.h"
#include "Features/EntryRows/TextEntryView.h"
#include "Features/EntryRows/TodoCompletionPresentation.h"
#include "Features/EntryRows/TodoRow.h"
#include "Features/EntryRows/WidgetVisibility.h"
#include "Services/UserFacingError.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDrag>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnik {

namespace {

// Also taken off the row's width twice in shownControls, so the room computed there matches the
// layout's margins.
constexpr int horizontalInset = 6;
// Side of the square check box, and the measure used for the handle and insert button when their
// room is added up.
constexpr int controlSide = 22;
// Between the check box's own line above a text and the text.
constexpr int checkLineGap = 3;

// Pixels above and below the row's contents; a spacing other than comfortable gets the tight
// value.
int verticalInset(AppPreferences::BoardSpacing spacing) {
    return spacing == AppPreferences::BoardSpacing::comfortable ? 6 : 2;
}

// Whether a hidden control keeps its place, so the entry's text never shifts.
void keepSpaceWhenHidden(QWidget& widget, bool keep) {
    // sizePolicy() returns a copy, so the changed policy has to be set back. A change makes the
    // layout compute again, hence the comparison first: updateAccessories comes here on each
    // layout request.
    QSizePolicy policy = widget.sizePolicy();
    if (policy.retainSizeWhenHidden() == keep)
        return;
    policy.setRetainSizeWhenHidden(keep);
    widget.setSizePolicy(policy);
}

// The longest word the text keeps whole beside the row's controls, at every text size.
constexpr int wholeWordLength = 12;

} // namespace

// Builds the fixed parts of the line first, since the calls at the end use them: setSpacing needs
// m_layout, and rebuildContent needs m_accessories to find the content's place and m_check to name
// it.
BoardEntryRow::BoardEntryRow(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("boardEntryRow"));
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);

    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_line = new QHBoxLayout();
    m_line->setSpacing(6);
    m_layout->addLayout(m_line);
    // The check box, handle and insert button sit level with the middle of a todo's text and with the
    // first line of a text entry's (alignControls).
    m_checkSlot = new QHBoxLayout();
    // A layout of its own lets setCheckAbove take the box out of the line and alignControls lower
    // it by a top margin.
    m_line->addLayout(m_checkSlot);
    auto* accessories = new QHBoxLayout();
    accessories->setSpacing(6);
    m_line->addLayout(accessories);
    // Kept because rebuildContent inserts the content view right after this layout.
    m_accessories = accessories;
    m_trailing = new QHBoxLayout();
    m_line->addLayout(m_trailing);

    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("entrySelectionCheck"));
    m_check->setFixedSize(controlSide, controlSide);
    // Without a focus policy, a click on the box leaves the keyboard focus where it is, for
    // instance in an open editor.
    m_check->setFocusPolicy(Qt::NoFocus);
    // clicked comes from the user's clicks and not from setChecked, so updateAccessories can set
    // the state without toggling the entry in the controller again.
    connect(m_check, &QCheckBox::clicked, this, [this] { m_options.controller->toggleChecked(entryID()); });
    m_checkSlot->addWidget(m_check, 0, Qt::AlignTop);

    m_handle = new EntryDragHandleView(this);
    m_handle->onDragStart = [this] { startDrag(); };
    accessories->addWidget(m_handle, 0, Qt::AlignTop);

    m_insert = new EntryInsertionMenu(
        EntryInsertionMenu::Options{
            .onChoose =
                [this](EntryType type, std::optional<RichTextAction> action) {
                    // A table travels as a size, so a choice of 3 rows and 2 columns becomes
                    // TableSize{3, 2}; another action, or none, goes along as editorAction.
                    EntryInsertion insertion;
                    if (action && action->kind == RichTextAction::Kind::table)
                        insertion.table = EntryInsertion::TableSize{action->rows, action->columns};
                    else
                        insertion.editorAction = action;
                    m_options.controller->beginNew(type, entryID(), insertion);
                },
            .accessibilityTitle = tr("Insert entry below"),
            .drawsHoverFill = true},
        this);
    m_insert->setObjectName(QStringLiteral("entryInsertBelow"));
    m_insert->setToolTip(tr("Choose what to insert below this row"));
    m_insert->setFocusPolicy(Qt::NoFocus);
    accessories->addWidget(m_insert, 0, Qt::AlignTop);

    // The file-drop line is made for the first files dragged over the row.

    setSpacing(m_options.spacing);
    // The order counts: updateAccessories and alignControls read the content view that
    // rebuildContent makes.
    rebuildContent();
    updateAccessories();
    alignControls();
}

BoardEntryRow::~BoardEntryRow() = default;

// One exceeded limit is enough. The answer picks the kind of content view, so when it changes
// rebuildContent replaces the view.
bool BoardEntryRow::isOversized() const {
    return m_options.entry.contentOverLimits || m_options.heavy.formattedTextOverLimit;
}

void BoardEntryRow::setSpacing(AppPreferences::BoardSpacing spacing) {
    m_options.spacing = spacing;
    const int inset = verticalInset(spacing);
    m_layout->setContentsMargins(horizontalInset, inset, horizontalInset, inset);
}

// The comparison has to come before the assignments, as afterwards both sides would be equal.
// Unchanged data leaves the views alone.
void BoardEntryRow::setEntry(const BoardEntrySnapshot& entry, const BoardEntrySnapshot::Heavy& heavy) {
    const bool same = entry == m_options.entry && heavy == m_options.heavy;
    m_options.entry = entry;
    m_options.heavy = heavy;
    if (same)
        return;
    rebuildContent();
    updateAccessories();
}

// The new flags are stored before the content view hears of them, so a callback it makes while
// switching already finds them. An oversized view matches neither cast and gets no call.
void BoardEntryRow::setFlags(const Flags& flags) {
    if (flags == m_options.flags)
        return;
    const bool editingChanged = flags.isEditing != m_options.flags.isEditing;
    m_options.flags = flags;
    if (editingChanged) {
        if (auto* text = qobject_cast<TextEntryView*>(m_content.data()))
            text->setEditing(flags.isEditing);
        else if (auto* todo = qobject_cast<TodoRow*>(m_content.data()))
            todo->setEditing(flags.isEditing);
    }
    updateAccessories();
    // The selection and the landing line are painted from the flags, and they can change without a
    // child widget changing.
    update();
}

void BoardEntryRow::rebuildContent() {
    const ContentKind kind = isOversized()                             ? ContentKind::oversized
                             : m_options.entry.type == EntryType::todo ? ContentKind::todo
                                                                       : ContentKind::text;
    if (m_content && m_contentKind == kind) {
        if (auto* text = qobject_cast<TextEntryView*>(m_content.data()))
            text->setEntry(m_options.entry, m_options.heavy.formattedText);
        else if (auto* todo = qobject_cast<TodoRow*>(m_content.data()))
            todo->setEntry(m_options.entry);
        else if (auto* oversized = qobject_cast<OversizedEntryView*>(m_content.data()))
            oversized->setEntry(m_options.entry);
    } else {
        // The old view gives up its place in the line at once, but lives until the event loop runs
        // again, so a call still running inside it can return.
        if (m_content) {
            m_line->removeWidget(m_content);
            m_content->hide();
            m_content->deleteLater();
        }
        // The actions ask for the row's entry when they run: a row may be given another entry of its kind.
        BoardController* controller = m_options.controller;
        QWidget* content = nullptr;
        switch (kind) {
        case ContentKind::oversized:
            content = new OversizedEntryView({m_options.environment, m_options.entry}, this);
            break;
        case ContentKind::todo:
            content = new TodoRow(
                TodoRow::Options{
                    .environment = m_options.environment,
                    .entry = m_options.entry,
                    .isEditing = m_options.flags.isEditing,
                    .onBeginEditing = [this, controller] { controller->beginEditing(entryID()); },
                    .onFinishEditing = [this, controller] { controller->finishEditing(entryID()); },
                    .onComplete =
                        [this, controller] {
                            const QUuid id = entryID();
                            if (!m_options.completion)
                                return controller->completeTodo(id);
                            return m_options.completion->complete(
                                m_options.entry, [controller, id] { return controller->completeTodo(id); });
                        },
                    .onUpdate = [this, controller](
                                    const QString& text) { return controller->updateTodo(entryID(), text); },
                    .onContinue = [this, controller](
                                      const QString& rest) { controller->continueTodo(entryID(), rest); }},
                this);
            connect(static_cast<TodoRow*>(content), &TodoRow::textCenterChanged, this,
                    &BoardEntryRow::alignControls);
            break;
        case ContentKind::text:
            content = new TextEntryView(
                TextEntryView::Options{
                    .environment = m_options.environment,
                    .entry = m_options.entry,
                    .isEditing = m_options.flags.isEditing,
                    .onBeginEditing = [this, controller] { controller->beginEditing(entryID()); },
                    .onFinishEditing = [this, controller] { controller->finishEditing(entryID()); },
                    .onUpdate =
                        [this, controller](const AttributedString& text) {
                            return controller->updateText(entryID(), text);
                        },
                    .onSelect = [this, controller] { controller->selectRow(entryID()); },
                    .onKey =
                        [controller](BoardKeyboardAction action) { return controller->handleKey(action); },
                    .onSubmit =
                        [this, controller](const AttributedString& before, const AttributedString& after) {
                            return controller->submitText(entryID(), before, after);
                        },
                    .storedText = m_options.heavy.formattedText},
                this);
            break;
        }
        content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // With the check slot at index 0 and the accessories at 1, the content goes in at 2, ahead
        // of the trailing layout. Stretch 1 gives it the width the controls leave over.
        m_line->insertWidget(m_line->indexOf(m_accessories) + 1, content, 1);
        m_content = content;
        m_contentKind = kind;
    }

    // The row's own attachment button: text entries and oversized entries (a todo has its own).
    const bool wantsButton = m_options.heavy.allowsAttachments && kind != ContentKind::todo;
    if (wantsButton && !m_attachmentButton) {
        auto* button = new EntryAttachmentButton({m_options.environment, m_options.entry}, this);
        m_trailing->addWidget(button, 0, Qt::AlignTop);
        m_attachmentButton = button;
    } else if (!wantsButton && m_attachmentButton) {
        m_attachmentButton->hide();
        m_attachmentButton->deleteLater();
    } else if (auto* button = qobject_cast<EntryAttachmentButton*>(m_attachmentButton.data())) {
        button->setEntry(m_options.entry);
    }

    // The attachment strip, under the entry's text; built only for entries that hold attachments.
    const bool wantsStrip = m_options.heavy.attachmentCount.value_or(1) > 0;
    // A missing count is taken as 1, so the strip is made; a known count of 0 takes it away.
    if (wantsStrip && !m_attachments) {
        auto* strip = new EntryAttachmentsView({m_options.environment, m_options.entry}, this);
        // Index 1 is right below the entry's line, so the strip lands above the file-drop line
        // even if that was made first.
        m_layout->insertWidget(1, strip);
        m_attachments = strip;
    } else if (!wantsStrip && m_attachments) {
        m_layout->removeWidget(m_attachments);
        m_attachments->hide();
        m_attachments->deleteLater();
    } else if (auto* strip = qobject_cast<EntryAttachmentsView*>(m_attachments.data())) {
        strip->setEntry(m_options.entry);
    }

    // handleDrag asks this state for its capacity while files hover, so it must follow the entry
    // the row now holds.
    m_fileDrop.attachmentCount = m_options.heavy.attachmentCount;
    m_fileDrop.allowsAttachments = m_options.heavy.allowsAttachments;
    // Holds at most the first 80 characters, so a long entry does not make an equally long name
    // for a screen reader.
    m_check->setAccessibleName(tr("Select %1").arg(m_options.entry.content.left(80)));
}

// Also runs from event() on layout requests, which its own changes can cause. keepSpaceWhenHidden,
// setCheckAbove and indentAttachments compare before they set, so a repeat with the same result
// asks for no further layout through them.
void BoardEntryRow::updateAccessories() {
    const Flags& flags = m_options.flags;
    m_check->setChecked(flags.isChecked);
    const EntryRowControlRules::Shown shown = shownControls();
    // Set ahead of the visibility below, so a control hidden there already keeps or gives up its
    // place as decided.
    keepSpaceWhenHidden(*m_handle, shown.keepsHiddenSpace);
    keepSpaceWhenHidden(*m_insert, shown.keepsHiddenSpace);
    WidgetVisibility::set(*m_check, shown.check);
    WidgetVisibility::set(*m_handle, shown.handle);
    WidgetVisibility::set(*m_insert, shown.insert);
    setCheckAbove(shown.checkAbove);
    if (auto* todo = qobject_cast<TodoRow*>(m_content.data())) {
        todo->setTrailingButtonsShown({.attachment = shown.attachment, .schedule = shown.schedule});
        // The second value is the room for the check box ahead of the circle: 22 + 6 = 28 pixels
        // when the box sits above the text, otherwise 0.
        todo->setCompletionAboveText(shown.leadingAbove,
                                     shown.checkAbove ? controlSide + m_line->spacing() : 0);
    }
    indentAttachments();
    if (m_attachmentButton) {
        m_attachmentButton->setEnabled(!flags.isEditing);
        WidgetVisibility::set(*m_attachmentButton, shown.attachment);
    }
    // Just-completed todos linger a moment and take no clicks.
    setEnabled(!m_options.entry.isCompleted && !flags.isLingering);
}

// Centres the controls on the height the content view reports by giving their layouts a top
// margin. A middle of 15 gives 15 - 11 = 4 pixels; a middle of 9 would give -2 and is held at 0.
// Without a content view the middle is 11, so the margin is 0.
void BoardEntryRow::alignControls() {
    int middle = controlSide / 2;
    if (const auto* todo = qobject_cast<const TodoRow*>(m_content.data()))
        middle = int(std::floor(todo->textCenter()));
    else if (const auto* text = qobject_cast<const TextEntryView*>(m_content.data()))
        middle = text->firstLineMiddle();
    else if (const auto* oversized = qobject_cast<const OversizedEntryView*>(m_content.data()))
        middle = oversized->firstLineMiddle();
    const int top = std::max(0, middle - controlSide / 2);
    // Setting margins invalidates a layout even when they are the same, and the layout request
    // that follows would come back here through event().
    for (QHBoxLayout* controls : {m_checkSlot, m_accessories, m_trailing}) {
        if (controls->contentsMargins().top() != top)
            controls->setContentsMargins(0, top, 0, 0);
    }
    // A box above the text belongs to no layout, so it is moved by hand whenever the content may
    // have moved.
    placeCheckAbove();
}

// Above the text the box leaves its slot and placeCheckAbove gives it a position; otherwise the
// slot's layout places it again.
void BoardEntryRow::setCheckAbove(bool above) {
    // A todo's circle goes above its text with the check box; another entry's text moves down a line.
    const bool todo = qobject_cast<const TodoRow*>(m_content.data()) != nullptr;
    const int lineAbove = above && !todo ? controlSide + checkLineGap : 0;
    if (m_line->contentsMargins().top() != lineAbove)
        m_line->setContentsMargins(0, lineAbove, 0, 0);
    if (above == m_checkAbove)
        return;
    m_checkAbove = above;
    if (above) {
        m_checkSlot->removeWidget(m_check);
        m_check->raise(); // over the content view, whose top line it shares
    } else {
        m_checkSlot->addWidget(m_check, 0, Qt::AlignTop);
    }
    placeCheckAbove();
}

// Derives the box's place from where the content view stands in the row, so it is of use once the
// layout has placed that view. Does nothing while the box sits in its slot.
void BoardEntryRow::placeCheckAbove() {
    if (!m_checkAbove || !m_content)
        return;
    QRect place(m_content->pos(), QSize(controlSide, controlSide));
    if (const auto* todo = qobject_cast<const TodoRow*>(m_content.data())) {
        // Before the circle, level with it.
        const QRect circle = todo->completionGeometry();
        // QRect::center() rounds down for an even height, hence the + 1. A circle 16 high at y 4
        // reports 11 while its true middle is 12; the box goes to 11 + 1 - 11 = 1, and its own
        // middle is 12 as well.
        place.translate(0, circle.center().y() + 1 - controlSide / 2);
    } else {
        // Moves 25 pixels up, into the room setCheckAbove made with the line's top margin.
        place.translate(0, -controlSide - checkLineGap);
    }
    if (m_check->geometry() != place)
        m_check->setGeometry(place);
}

void BoardEntryRow::indentAttachments() {
    if (!m_attachments)
        return;
    // Under the entry's text where the row rests: the controls that show only on the row being worked on
    // leave the strip where it is, so a narrow row's files do not move under the pointer.
    const EntryRowControlRules::Shown resting = shownControls(false);
    const int control = controlSide + m_line->spacing();
    int indent = resting.check && !resting.checkAbove ? control : 0;
    if (resting.keepsHiddenSpace)
        indent += 2 * control; // the handle's and the "+"'s places
    if (const auto* todo = qobject_cast<const TodoRow*>(m_content.data()); todo && !resting.leadingAbove)
        indent += todo->textInset();
    if (m_attachments->contentsMargins().left() != indent)
        m_attachments->setContentsMargins(indent, 0, 0, 0);
}

EntryRowControlRules::Shown BoardEntryRow::shownControls() const {
    // A hovered row and a selected one count alike as the row being worked on.
    return shownControls(m_isHovered || m_options.flags.isSelected);
}

// Measures the row and leaves the choice to EntryRowControlRules: the room for the text, the width
// of a word that should stay whole, and what the controls take with their spacing. It changes
// nothing, so indentAttachments can ask about the resting state while the row is active.
EntryRowControlRules::Shown BoardEntryRow::shownControls(bool active) const {
    const Flags& flags = m_options.flags;
    const EntryRowControlRules::State state{.isActive = active, .canReorder = flags.canReorder};
    // The FontSize values serve directly as point sizes; without preferences the standard one
    // applies.
    const int points = m_options.environment.preferences ? int(m_options.environment.preferences->fontSize())
                                                         : int(AppPreferences::FontSize::standard);
    QFont textFont = font();
    textFont.setPointSize(points);
    // A word of lowercase letters a little wider than most.
    const int word = QFontMetrics(textFont).horizontalAdvance(QString(wholeWordLength, QLatin1Char('n')));
    const int spacing = m_line->spacing();
    const int control = controlSide + spacing;
    EntryRowControlRules::Widths widths{.check = control, .handle = control, .insert = control};
    int textRoom = width() - 2 * horizontalInset;
    if (const auto* todo = qobject_cast<const TodoRow*>(m_content.data())) {
        widths.leading = todo->textInset();
        textRoom -= widths.leading;
        widths.attachment = todo->attachmentWidth();
        widths.schedule = todo->scheduleWidth();
    } else if (m_attachmentButton) {
        widths.attachment = m_attachmentButton->sizeHint().width() + spacing;
    }
    // Before the row has its width, as a wide one.
    if (!testAttribute(Qt::WA_Resized))
        textRoom = std::numeric_limits<int>::max() / 2;
    return EntryRowControlRules::shown(textRoom, word, widths, state);
}

bool BoardEntryRow::event(QEvent* event) {
    // The entry's text changed its size or its first line (a heading, a code block, the Font Size), or
    // the row has other controls.
    if (event->type() == QEvent::LayoutRequest) {
        alignControls();
        updateAccessories();
    }
    return QWidget::event(event);
}

// Paints from the bottom up: the file-drop tint, the selection, the dashed file frame, then the
// landing line. The file marks depend on a count being present, not on its being above zero.
void BoardEntryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    const QRectF frame = QRectF(rect()).adjusted(1, 0.5, -1, -0.5);
    if (m_fileDrop.droppedFileCount) {
        QColor fill = accent;
        fill.setAlphaF(0.08f);
        QPainterPath shape;
        shape.addRoundedRect(frame, 8, 8);
        painter.fillPath(shape, fill);
    }
    if (m_options.flags.isSelected) {
        QColor fill = accent;
        fill.setAlphaF(0.18f);
        QPainterPath shape;
        shape.addRoundedRect(frame, 5, 5);
        painter.fillPath(shape, fill);
    }
    if (m_fileDrop.droppedFileCount) {
        QPen pen(m_fileDrop.fileDropAllowed() ? accent : palette().color(QPalette::PlaceholderText), 1.5);
        // QPen counts dashes in pen widths, so dividing by the width of 1.5 gives 5-pixel dashes
        // and 3-pixel gaps.
        pen.setDashPattern({5.0 / 1.5, 3.0 / 1.5});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Drawn in by half the pen's width, so the 1.5-pixel stroke stays inside the frame.
        painter.drawRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
    if (m_options.flags.isDragging && m_options.flags.dropPlacement) {
        // In a row 40 high the line covers pixels 38 and 39 for a drop after it, otherwise 0 and
        // 1.
        const int y = *m_options.flags.dropPlacement == EntryPlacement::after ? height() - 2 : 0;
        painter.fillRect(QRect(0, y, width(), 2), accent);
    }
}

void BoardEntryRow::mousePressEvent(QMouseEvent* event) {
    // A press with whichever button clears a file highlight still standing from a drag.
    setHoveringFiles(std::nullopt);
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // Has to come before the focus test, which looks at where the focus ended up. With no
        // focused widget at all, the test also hands the keys to the list.
        m_options.controller->selectRow(entryID());
        // When the entry's own view did not take the focus, the keys act on the list.
        if (!isAncestorOf(QApplication::focusWidget()))
            m_options.controller->select(entryID(), true);
    }
    // Accepted for other buttons and disabled rows too, so the press does not travel on to the
    // parent widget.
    event->accept();
}

void BoardEntryRow::contextMenuEvent(QContextMenuEvent* event) {
    // updateAccessories disables the row of a completed or lingering entry, which then opens no
    // menu.
    if (!isEnabled())
        return;
    BoardController* controller = m_options.controller;
    // The menu's action runs later; with the copied ID its calls to the controller name the entry
    // the menu was opened on, even if the row has been given another.
    const QUuid id = entryID();
    controller->select(id, false);
    const EntryContextMenuModel model =
        controller->contextMenu(id, m_options.flags.canMoveUp, m_options.flags.canMoveDown);
    auto* menu = new EntryContextMenu(
        model,
        [this, controller, id](const EntryContextMenuModel::Item& item) {
            // The row may be replaced by what the action does; the menu outlives it only until it closes.
            const QPointer<BoardEntryRow> row(this);
            Status status;
            if (item.command == EntryContextMenuModel::Command::complete && m_options.completion)
                status = m_options.completion->complete(
                    m_options.entry, [controller, id] { return controller->completeTodo(id); });
            else
                status = controller->perform(id, item);
            // The pointer is null if the action destroyed the row, and the error dialog needs a
            // living row as its parent.
            if (row)
                row->report(status);
        },
        this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void BoardEntryRow::enterEvent(QEnterEvent*) {
    m_isHovered = true;
    updateAccessories();
}

void BoardEntryRow::leaveEvent(QEvent*) {
    m_isHovered = false;
    updateAccessories();
}

void BoardEntryRow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A row that scrolls or is pushed away under a resting pointer may get no leave event, so its
    // hover is checked again.
    if (m_isHovered)
        refreshHover();
}

void BoardEntryRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // shownControls reads the row's width and not its height, so a row that just grows taller
    // needs no new choice of controls.
    if (event->size().width() != event->oldSize().width())
        updateAccessories();
    // Qt passes a resize to the widget's layout before the widget itself, so the content view
    // already has its new place here.
    placeCheckAbove();
    if (m_isHovered)
        refreshHover();
}

// Asks which widget really lies under the pointer instead of relying on enter and leave events. A
// child counts as the row; a widget covering the row does not, and neither does a pointer outside
// the application's windows.
void BoardEntryRow::refreshHover() {
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    const bool hovered = isVisible() && under && (under == this || isAncestorOf(under));
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    updateAccessories();
}

void BoardEntryRow::startDrag() {
    if (!m_options.flags.canReorder)
        return;
    // Comes before exec() and is paired with endDrag below: the rows the pointer passes read the
    // dragged entry's ID from the controller's state.
    std::unique_ptr<QMimeData> data = m_options.controller->startDrag(entryID());
    // exec() runs an event loop of its own until the drag ends, and the row or the controller may
    // be destroyed meanwhile. Both are therefore tested before they are used again.
    const QPointer<BoardEntryRow> row(this);
    const QPointer<BoardController> controller(m_options.controller);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, hence release().
    drag->setMimeData(data.release());
    DragPicture::Carried carried = dragPicture();
    drag->setPixmap(std::move(carried.picture));
    drag->setHotSpot(carried.hotSpot);
    // The drop acts by itself; whatever result the drag reports, nothing is removed here.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    if (controller)
        controller->endDrag();
    // The pointer may have come to rest elsewhere during the drag without the row getting a leave
    // event.
    if (row)
        row->refreshHover();
}

DragPicture::Carried BoardEntryRow::dragPicture() {
    // At most half the row's width and a quarter of the list's height: a tall or wide row would otherwise
    // cover the list beside and around the pointer, and the landing line with it.
    const QPoint grabbed = m_handle->mapTo(this, m_handle->rect().center());
    const QAbstractScrollArea* list = nullptr;
    // The nearest scroll area above the row stands for the list; without one the window's height
    // is used.
    for (const QWidget* up = parentWidget(); up && !list; up = up->parentWidget())
        list = qobject_cast<const QAbstractScrollArea*>(up);
    const int viewHeight = list ? list->viewport()->height() : window()->height();
    // A row 400 by 300 in a viewport 600 high gives a limit of 200 by 150.
    const QRect part = DragPicture::part(size(), grabbed, QSize(width() / 2, viewHeight / 4));
    // The hot spot is the grabbed point measured from the part's corner, so the picture keeps its
    // place under the pointer: (40, 20) in a part that starts at (10, 0) gives (30, 20).
    return {DragPicture::shown(grab(part), palette().color(QPalette::Window)), grabbed - part.topLeft()};
}

// While the drag moves, this proposes an action and shows where the drop would land. The drop is
// checked afresh, as no proposal is kept between events.
void BoardEntryRow::handleDrag(QDropEvent* event, bool isDrop) {
    const QMimeData* mime = event->mimeData();
    const EntryDragOffer offer =
        mime ? EntryDragOffer::of(*mime, EntryFileDrop::moveMimeType()) : EntryDragOffer{};
    const BoardState& state = m_options.controller->state();
    // An entry without a board ID puts its own ID in this field, and isEnabled is then false
    // whatever canReorder says.
    EntryDropDecision decision{.boardID =
                                   m_options.entry.boardID.isNull() ? entryID() : m_options.entry.boardID,
                               .targetID = entryID(),
                               .sourceID = state.draggedEntryID,
                               .isEnabled = m_options.flags.canReorder && !m_options.entry.boardID.isNull(),
                               .fileCapacity = m_fileDrop.capacity(),
                               .rowHeight = double(height())};
    const double y = event->position().y();
    if (!isDrop) {
        const EntryDropDecision::Proposal proposal = decision.propose(offer, y);
        if (offer.isFileDrag()) {
            // Files land on the row and not between rows, so the row's landing line goes before
            // the highlight comes.
            m_options.controller->clearDropIndicator(entryID());
            setHoveringFiles(proposal.hoveringFiles);
        } else if (proposal.indicator) {
            m_options.controller->setDropIndicator(proposal.indicator);
        }
        if (proposal.operation == EntryDropDecision::Operation::forbidden) {
            event->ignore();
        } else {
            // accept() keeps the action set here, whereas acceptProposedAction() would put the
            // proposed one back.
            event->setDropAction(proposal.operation == EntryDropDecision::Operation::copy ? Qt::CopyAction
                                                                                          : Qt::MoveAction);
            event->accept();
        }
        return;
    }

    // The drop: the payload is read now, in this process, and acted on before the drag reports back.
    m_options.controller->setDropIndicator(std::nullopt);
    setHoveringFiles(std::nullopt);
    if (offer.isFileDrag()) {
        if (!decision.acceptsFileDrop(offer) || !mime) {
            event->ignore();
            return;
        }
        m_fileDrop.isAttachingFiles = true;
        updateFileDropLine();
        // Connected before setFuture, so a future that has already finished is still reported. The
        // watcher is the row's child, so the handler does not run once the row is gone.
        auto* watcher = new QFutureWatcher<Status>(this);
        connect(watcher, &QFutureWatcher<Status>::finished, this, [this, watcher] {
            m_fileDrop.isAttachingFiles = false;
            updateFileDropLine();
            report(watcher->result());
            watcher->deleteLater();
        });
        watcher->setFuture(m_options.controller->dropFiles(entryID(), *mime));
        // Reported as a copy, so the source of the files has no reason to remove them as moved.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (!decision.validates(offer) || !mime) {
        event->ignore();
        return;
    }
    // Up to here the offer was judged without the payload's IDs. One that cannot be decoded, or
    // whose board and entry the decision refuses, changes nothing on the board.
    const auto payload = EntryDragPayload::decode(*mime);
    if (!payload || !decision.acceptsPayload(payload->boardID, payload->entryID)) {
        qWarning("Ignored invalid or cross-board drag payload");
        event->ignore();
        return;
    }
    const EntryPlacement placement = decision.placement(y);
    // The event is answered before dropEntry, so neither it nor the row is touched here after the
    // board has begun to change.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_options.controller->dropEntry(*payload, entryID(), placement);
}

void BoardEntryRow::dragEnterEvent(QDragEnterEvent* event) {
    handleDrag(event, false);
}

void BoardEntryRow::dragMoveEvent(QDragMoveEvent* event) {
    handleDrag(event, false);
}

void BoardEntryRow::dragLeaveEvent(QDragLeaveEvent*) {
    m_options.controller->clearDropIndicator(entryID());
    setHoveringFiles(std::nullopt);
}

void BoardEntryRow::dropEvent(QDropEvent* event) {
    handleDrag(event, true);
}

// Clears the file highlight when a drag leaves the row or ends without the row being told. The
// window's events are watched and not consumed, so they go on to their receivers.
bool BoardEntryRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_watchedWindow)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragMove: {
        // Seen by the window before any row: a drag over another place of the window has left this row.
        const auto* move = static_cast<QDragMoveEvent*>(event);
        // The event's position counts from the window's corner and rect() from the row's, so the
        // point goes through screen coordinates.
        const QPoint global = m_watchedWindow->mapToGlobal(move->position().toPoint());
        if (!rect().contains(mapFromGlobal(global)))
            setHoveringFiles(std::nullopt);
        break;
    }
    case QEvent::DragLeave:
    case QEvent::Drop:
        // Out of the window, cancelled, refused or dropped: the drag is over for this row. (A drop on the
        // row itself reaches it after this, with the files it carries.)
        setHoveringFiles(std::nullopt);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Filters the window's events just while files hover over the row. A window without a native
// handle yields null, and then nothing is watched.
void BoardEntryRow::watchWindowDrags(bool watch) {
    QWindow* window = watch && this->window() ? this->window()->windowHandle() : nullptr;
    if (window == m_watchedWindow)
        return;
    // The old window loses the filter before the new one gets it, so the row listens to one window
    // at a time.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    if (window)
        window->installEventFilter(this);
}

// Changes to the count go through here, so the window filter, the hint and the painted frame stay
// in step; no value means no files hover. Drag moves repeat the same count many times, and the
// early return spares the work.
void BoardEntryRow::setHoveringFiles(std::optional<int> count) {
    if (m_fileDrop.droppedFileCount == count)
        return;
    m_fileDrop.droppedFileCount = count;
    watchWindowDrags(count.has_value());
    updateFileDropLine();
    update();
}

void BoardEntryRow::updateFileDropLine() {
    const bool shown = m_fileDrop.hint() != EntryFileDropState::Hint::hidden;
    if (!m_fileHint) {
        if (!shown)
            return;
        // The row's last line, inside its highlight and frame: the hint at the trailing end. The row grows to
        // hold it and the rows below move down, so nothing of them is covered. Drags and clicks go through
        // it to the row.
        m_fileLine = new QWidget(this);
        m_fileLine->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* line = new QHBoxLayout(m_fileLine);
        line->setContentsMargins(8, 4, 8, 4);
        line->addStretch(1);
        m_fileHint = new FileDropHintView(m_fileLine);
        line->addWidget(m_fileHint);
        m_layout->addWidget(m_fileLine);
    }
    // Once made, the line is kept and merely hidden; the hint gets its state first, so it does not
    // appear with an old one.
    m_fileHint->setState(m_fileDrop);
    m_fileLine->setVisible(shown);
}

// Failures of the menu's actions and of attaching dropped files end here; a success shows nothing.
void BoardEntryRow::report(const Status& status) {
    if (!status)
        showError(UserFacingError::message(status.error()));
}

void BoardEntryRow::showError(const QString& message) {
    BoardErrorDialog::open(message, this);
}

} // namespace varnik
