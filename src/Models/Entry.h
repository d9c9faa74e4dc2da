#pragma once

#include "Models/EntryType.h"
#include "Shared/Timestamp.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace varnik {

class AttributedString;

class Board;
class ModelContext;
struct TodoSchedule;

// Stored fields of an entry, in schema order.
enum class EntryField {
    id,
    typeRawValue,
    content,
    richTextData,
    attachmentData,
    createdAt,
    updatedAt,
    sortOrder,
    isCompleted,
    completedAt,
    dueDay,
    dueDate,
    dueStartDate,
    reminderDate,
    board,
    boardID // the id of the related board; usable in predicates only
};

struct EntryValues {
    QUuid id;
    QString typeRawValue = QStringLiteral("text");
    QString content;
    Timestamp createdAt = 0;
    Timestamp updatedAt = 0;
    qint64 sortOrder = 0;
    bool isCompleted = false;
    std::optional<Timestamp> completedAt;
    std::optional<qint64> dueDay;
    std::optional<Timestamp> dueDate;
    std::optional<Timestamp> dueStartDate;
    std::optional<Timestamp> reminderDate;
    Board* board = nullptr;
    bool operator==(const EntryValues&) const = default;
};

// A large value read from the store only when asked for.
struct LazyBytes {
    bool loaded = true;
    std::optional<QByteArray> value;
    std::optional<QByteArray> saved;
};

// One item of a board: a text entry or a todo. Owned by its model context once inserted.
class Entry {
public:
    explicit Entry(QUuid id = QUuid::createUuid(), EntryType type = EntryType::text, QString content = {},
                   std::optional<QByteArray> richTextData = std::nullopt, Timestamp createdAt = now(),
                   Timestamp updatedAt = now(), qint64 sortOrder = 0, bool isCompleted = false,
                   std::optional<Timestamp> completedAt = std::nullopt, Board* board = nullptr);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    const QUuid& id() const { return m_values.id; }
    const QString& typeRawValue() const { return m_values.typeRawValue; }
    const QString& content() const { return m_values.content; }
    const std::optional<QByteArray>& richTextData() const;
    const std::optional<QByteArray>& attachmentData() const;
    Timestamp createdAt() const { return m_values.createdAt; }
    Timestamp updatedAt() const { return m_values.updatedAt; }
    qint64 sortOrder() const { return m_values.sortOrder; }
    bool isCompleted() const { return m_values.isCompleted; }
    const std::optional<Timestamp>& completedAt() const { return m_values.completedAt; }
    const std::optional<qint64>& dueDay() const { return m_values.dueDay; }
    const std::optional<Timestamp>& dueDate() const { return m_values.dueDate; }
    const std::optional<Timestamp>& dueStartDate() const { return m_values.dueStartDate; }
    const std::optional<Timestamp>& reminderDate() const { return m_values.reminderDate; }
    Board* board() const { return m_values.board; }
    const EntryValues& values() const { return m_values; }
    // The values as last read from or written to the store; absent before the first save.
    const std::optional<EntryValues>& savedValues() const { return m_saved; }

    void setId(const QUuid& v);
    void setTypeRawValue(const QString& v);
    void setContent(const QString& v);
    void setRichTextData(const std::optional<QByteArray>& v);
    void setAttachmentData(const std::optional<QByteArray>& v);
    void setCreatedAt(Timestamp v);
    void setUpdatedAt(Timestamp v);
    void setSortOrder(qint64 v);
    void setIsCompleted(bool v);
    void setCompletedAt(const std::optional<Timestamp>& v);
    void setDueDay(const std::optional<qint64>& v);
    void setDueDate(const std::optional<Timestamp>& v);
    void setDueStartDate(const std::optional<Timestamp>& v);
    void setReminderDate(const std::optional<Timestamp>& v);
    // Moves the entry into the board's entries and out of its previous board's.
    void setBoard(Board* board);

    // Every stored string other than exactly "todo" reads as a text entry.
    EntryType type() const { return type(m_values); }
    static EntryType type(const EntryValues& values) {
        return values.typeRawValue == QLatin1String("todo") ? EntryType::todo : EntryType::text;
    }

    // The schedule built from the due and reminder fields.
    TodoSchedule schedule() const;
    static TodoSchedule schedule(const EntryValues& values);
    // Whether the entry may carry attachments.
    bool allowsAttachments() const;
    // The same rule for a text entry's decoded text: one that begins with a heading takes no attachments.
    static bool textAllowsAttachments(const AttributedString& text);

    ModelContext* modelContext() const { return m_context; }
    bool isDeleted() const { return m_deleted; }
    qint64 persistentKey() const { return m_pk; }

private:
    // Records read from the store get their values from the row; skipping the defaults (a random
    // identifier, the clock) keeps reading large fetches cheap.
    struct FromStore {};
    explicit Entry(FromStore) {}

    friend class Board;
    friend class ModelContext;
    friend struct ContextQueries;

    void changed(EntryField field);

    ModelContext* m_context = nullptr;
    qint64 m_pk = 0;
    EntryValues m_values;
    std::optional<EntryValues> m_saved; // absent for an unsaved insert
    mutable LazyBytes m_richText;
    mutable LazyBytes m_attachments;
    bool m_deleted = false;
};

} // namespace varnik
