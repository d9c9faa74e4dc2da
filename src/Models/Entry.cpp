/*
 * Holds one entry's stored fields, its board and two larger blobs, rich text and attachments, that
 * are loaded only when asked for. Setters compare first and tell the owning context only about
 * real changes. setBoard keeps the entry's pointer and the boards' lists in agreement, and the
 * constructor and Board::setStoredEntries go through it too. The schedule and the permission to
 * carry files are worked out from the fields on each call.
 */
#include "Models/Entry.h"

#include "Models/Board.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "Shared/TodoSchedule.h"

namespace varnik {

Entry::Entry(QUuid id, EntryType type, QString content, std::optional<QByteArray> richTextData,
             Timestamp createdAt, Timestamp updatedAt, qint64 sortOrder, bool isCompleted,
             std::optional<Timestamp> completedAt, Board* board) {
    m_values.id = id;
    m_values.typeRawValue = rawValue(type);
    m_values.content = std::move(content);
    m_richText.value = std::move(richTextData);
    m_values.createdAt = createdAt;
    m_values.updatedAt = updatedAt;
    m_values.sortOrder = sortOrder;
    m_values.isCompleted = isCompleted;
    m_values.completedAt = completedAt;
    // Goes through setBoard rather than the field, so that the board lists the entry as well. A
    // null board leaves the entry without one.
    setBoard(board);
}

Entry::~Entry() {
    // An entry that never joined a context must not stay in a board's list.
    if (!m_context && m_values.board)
        m_values.board->detachEntry(this);
}

void Entry::changed(EntryField field) {
    if (m_context)
        m_context->noteChanged(this);
    (void)field;
}

// An equal value returns early and reports nothing. Related fields are not adjusted:
// setIsCompleted leaves completedAt as it is, so callers set both.
#define VARNIK_ENTRY_SETTER(Setter, member, Type, field)                                                     \
    void Entry::Setter(Type v) {                                                                             \
        if (m_values.member == v)                                                                            \
            return;                                                                                          \
        m_values.member = v;                                                                                 \
        changed(EntryField::field);                                                                          \
    }

VARNIK_ENTRY_SETTER(setId, id, const QUuid&, id)
VARNIK_ENTRY_SETTER(setTypeRawValue, typeRawValue, const QString&, typeRawValue)
VARNIK_ENTRY_SETTER(setContent, content, const QString&, content)
VARNIK_ENTRY_SETTER(setCreatedAt, createdAt, Timestamp, createdAt)
VARNIK_ENTRY_SETTER(setUpdatedAt, updatedAt, Timestamp, updatedAt)
VARNIK_ENTRY_SETTER(setSortOrder, sortOrder, qint64, sortOrder)
VARNIK_ENTRY_SETTER(setIsCompleted, isCompleted, bool, isCompleted)
VARNIK_ENTRY_SETTER(setCompletedAt, completedAt, const std::optional<Timestamp>&, completedAt)
VARNIK_ENTRY_SETTER(setDueDay, dueDay, const std::optional<qint64>&, dueDay)
VARNIK_ENTRY_SETTER(setDueDate, dueDate, const std::optional<Timestamp>&, dueDate)
VARNIK_ENTRY_SETTER(setDueStartDate, dueStartDate, const std::optional<Timestamp>&, dueStartDate)
VARNIK_ENTRY_SETTER(setReminderDate, reminderDate, const std::optional<Timestamp>&, reminderDate)

#undef VARNIK_ENTRY_SETTER

const std::optional<QByteArray>& Entry::richTextData() const {
    // An entry without a context has nowhere to load from and returns the value it holds.
    if (!m_richText.loaded && m_context)
        m_context->loadRichText(this);
    return m_richText.value;
}

const std::optional<QByteArray>& Entry::attachmentData() const {
    if (!m_attachments.loaded && m_context)
        m_context->loadAttachments(this);
    return m_attachments.value;
}

void Entry::setRichTextData(const std::optional<QByteArray>& v) {
    // Reading through the getter loads the stored bytes first, so the comparison is not made
    // against a value that was never read.
    if (richTextData() == v)
        return;
    m_richText.value = v;
    changed(EntryField::richTextData);
}

void Entry::setAttachmentData(const std::optional<QByteArray>& v) {
    if (attachmentData() == v)
        return;
    m_attachments.value = v;
    changed(EntryField::attachmentData);
}

// Moves the entry from its old board to the new one; null only removes it. Setting the current
// board again does nothing, which lets Board::setStoredEntries pass entries it already has.
void Entry::setBoard(Board* board) {
    Board* previous = m_values.board;
    if (previous == board)
        return;
    if (previous)
        previous->detachEntry(this);
    // The pointer is set before attachEntry, because attaching can load the board's list, and
    // loading goes by each entry's board.
    m_values.board = board;
    if (board)
        board->attachEntry(this);
    changed(EntryField::board);
}

TodoSchedule Entry::schedule() const {
    return schedule(m_values);
}

// Takes plain values, so a schedule can be worked out for a set of values other than the entry's
// current ones.
TodoSchedule Entry::schedule(const EntryValues& values) {
    // The values are matched by position, and the last three share a type, so swapping them would
    // still compile.
    return TodoSchedule{values.dueDay, values.dueDate, values.dueStartDate, values.reminderDate};
}

// A todo may always carry files; a text entry only when its first character is not a heading. Nothing is
// cached: the rich text is rebuilt on each call.
bool Entry::allowsAttachments() const {
    if (type() == EntryType::todo)
        return true;
    return textAllowsAttachments(RichTextSerializer::richText(richTextData(), content()));
}

bool Entry::textAllowsAttachments(const AttributedString& text) {
    // A heading of any level rules attachments out; only the absence of a level allows them.
    return !RichTextSerializer::headingLevel(text).has_value();
}

} // namespace varnik
