#pragma once

#include "Features/QuickEntry/QuickEntryBoard.h"
#include "Features/QuickEntry/QuickEntryPreferences.h"
#include "Models/EntryType.h"
#include "RichText/HeadingLevel.h"
#include "Shared/EntryAttachment.h"
#include "Shared/Error.h"
#include "Shared/Result.h"
#include "Shared/TodoSchedule.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace varnik {

class ModelContext;

// The Quick Entry draft: the typed text, whether it becomes one todo per line or one text entry, the text's
// heading, the schedule and attached files, the destination board and the last error. It picks the
// destination among the active boards, saves through the entry service, remembers the board it used and
// empties itself afterwards. Main thread only; `changed` follows every observed change.
class QuickEntryState final : public QObject {
    Q_OBJECT
public:
    // The interface's current context, asked on each call (the application may replace it).
    using ContextSource = std::function<ModelContext*()>;
    // Reads files into attachments off the main thread.
    using FileReader = std::function<QFuture<Result<QList<EntryAttachment>>>(const QList<QUrl>&)>;

    QuickEntryState(ContextSource context, QuickEntryPreferences preferences, QObject* parent = nullptr);
    ~QuickEntryState() override;

    EntryType entryType() const { return m_entryType; }
    void setEntryType(EntryType type);
    const QString& content() const { return m_content; }
    void setContent(const QString& content);
    const TodoSchedule& schedule() const { return m_schedule; }
    void setSchedule(const TodoSchedule& schedule);
    const std::optional<HeadingLevel>& heading() const { return m_heading; }
    void setHeading(const std::optional<HeadingLevel>& heading);
    const QList<EntryAttachment>& attachments() const { return m_attachments; }
    void setAttachments(const QList<EntryAttachment>& attachments);
    // Removes the attachment with this identifier, keeping the order of the others.
    void removeAttachment(const QUuid& id);
    bool isAttachingFiles() const { return m_isAttachingFiles; }
    const QUuid& draftRevision() const { return m_draftRevision; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString>& message);
    // The draft was kept when the application last quit and brought back at this start; emptying the draft
    // clears it.
    bool wasKeptAtQuit() const { return m_keptAtQuit; }
    void setKeptAtQuit(bool kept);
    const std::optional<QUuid>& selectedBoardID() const { return m_selectedBoardID; }
    // A board the person picks: remembered at once as the last used board.
    void setSelectedBoardID(const std::optional<QUuid>& id);

    bool canSave() const;
    bool hasAttachmentConflict() const;
    // One todo text per line: split at every line break, blanks and tabs trimmed, empty lines dropped.
    static QStringList todoContents(const QString& text);

    // Before each showing: an empty draft takes the default type, the destination is picked afresh.
    void prepare();
    // The active boards changed: keeps a destination that is still among them, else picks the fallback.
    void resolveBoard(const std::vector<QuickEntryBoard>& activeBoards);
    // Creates the entries; true when they were saved (the draft is then empty).
    bool save();
    void reset();
    // Reads the files into the draft; one read at a time, dropped when the draft was saved or cancelled
    // meanwhile. Reports its own failures.
    void attachFiles(const QList<QUrl>& urls, FileReader readFiles = &EntryAttachment::readFiles);

Q_SIGNALS:
    void changed();

private:
    void report(const Error& error);
    Result<std::vector<QuickEntryBoard>> readActiveBoards() const;
    void assignResolved(const std::vector<QuickEntryBoard>& activeBoards);
    void finishAttaching(const QUuid& revision, const Result<QList<EntryAttachment>>& read);
    bool blocksAttachments() const;
    template <class T> void assign(T& field, const T& value);

    ContextSource m_context;
    QuickEntryPreferences m_preferences;
    bool m_isResolvingBoard = false;
    EntryType m_entryType = EntryType::todo;
    QString m_content;
    TodoSchedule m_schedule;
    std::optional<HeadingLevel> m_heading;
    QList<EntryAttachment> m_attachments;
    bool m_isAttachingFiles = false;
    QUuid m_draftRevision = QUuid::createUuid();
    std::optional<QString> m_errorMessage;
    bool m_keptAtQuit = false;
    std::optional<QUuid> m_selectedBoardID;
};

} // namespace varnik
