#include "Features/QuickEntry/QuickEntryState.h"

#include "Features/QuickEntry/QuickEntryLogging.h"
#include "Models/Board.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/AttachmentError.h"
#include "Shared/EntryServiceError.h"
#include "Shared/Timestamp.h"
#include "Shared/Translate.h"

#include <QFutureWatcher>

#include <algorithm>

namespace varnik {

namespace {

// Covers line feed, vertical tab, form feed and carriage return as one range, then next line and
// the Unicode line and paragraph separators.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Blanks trimmed from a todo line: the tab and the space separators, never a line break.
bool isBlank(QChar c) {
    return c.unicode() == 0x0009 || c.category() == QChar::Separator_Space;
}

// Trims the ends only; blanks inside the piece stay. A piece of nothing but blanks gives an empty
// string, because the first loop runs up to the end.
QString trimmedBlanks(QStringView piece) {
    qsizetype begin = 0;
    qsizetype end = piece.size();
    while (begin < end && isBlank(piece[begin]))
        ++begin;
    while (end > begin && isBlank(piece[end - 1]))
        --end;
    return piece.sliced(begin, end - begin).toString();
}

} // namespace

QuickEntryState::QuickEntryState(ContextSource context, QuickEntryPreferences preferences, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_preferences(std::move(preferences)) {
    // Set on the field directly, so nothing is emitted or written back to the preferences. If
    // prepare cannot read the boards, this remembered choice stays selected.
    m_selectedBoardID = m_preferences.lastBoardID();
    prepare();
}

QuickEntryState::~QuickEntryState() = default;

// The comparison also ends feedback: a control that answers changed() by setting the same value
// again causes no further signal.
template <class T> void QuickEntryState::assign(T& field, const T& value) {
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void QuickEntryState::setEntryType(EntryType type) {
    assign(m_entryType, type);
}

void QuickEntryState::setContent(const QString& content) {
    assign(m_content, content);
}

void QuickEntryState::setSchedule(const TodoSchedule& schedule) {
    assign(m_schedule, schedule);
}

void QuickEntryState::setHeading(const std::optional<HeadingLevel>& heading) {
    assign(m_heading, heading);
}

void QuickEntryState::setAttachments(const QList<EntryAttachment>& attachments) {
    assign(m_attachments, attachments);
}

// Works on a copy and goes through the setter, so an unknown identifier leaves the lists equal and
// emits nothing.
void QuickEntryState::removeAttachment(const QUuid& id) {
    QList<EntryAttachment> kept = m_attachments;
    kept.removeIf([&id](const EntryAttachment& attachment) { return attachment.id == id; });
    setAttachments(kept);
}

void QuickEntryState::setErrorMessage(const std::optional<QString>& message) {
    assign(m_errorMessage, message);
}

void QuickEntryState::setKeptAtQuit(bool kept) {
    assign(m_keptAtQuit, kept);
}

void QuickEntryState::setSelectedBoardID(const std::optional<QUuid>& id) {
    assign(m_selectedBoardID, id);
    // A choice from outside is stored even when it equals the current one. A board picked by
    // assignResolved is not, so a fallback does not replace the remembered board.
    if (!m_isResolvingBoard)
        m_preferences.setLastBoardID(id);
}

QStringList QuickEntryState::todoContents(const QString& text) {
    QStringList result;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        QString piece = trimmedBlanks(QStringView(text).sliced(start, end - start));
        if (!piece.isEmpty())
            result.append(std::move(piece));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            take(i);
            start = i + 1;
        }
    }
    take(text.size());
    return result;
}

bool QuickEntryState::hasAttachmentConflict() const {
    return m_entryType == EntryType::todo && !m_attachments.isEmpty() && todoContents(m_content).size() >= 2;
}

// Looks at the draft alone, not at the store, so save can still fail after this was true.
bool QuickEntryState::canSave() const {
    return m_selectedBoardID && !m_content.trimmed().isEmpty() && !hasAttachmentConflict() &&
           !m_isAttachingFiles;
}

Result<std::vector<QuickEntryBoard>> QuickEntryState::readActiveBoards() const {
    ModelContext* context = m_context ? m_context() : nullptr;
    if (!context)
        return EntryServiceError::readOnlyStore;
    auto boards = BoardService{*context}.boards();
    if (!boards)
        return boards.error();
    return QuickEntryBoard::activeBoards(*boards);
}

void QuickEntryState::assignResolved(const std::vector<QuickEntryBoard>& activeBoards) {
    // Keeps setSelectedBoardID from storing the result. Directly connected slots of changed() run
    // while this is still set, so a board they select is not stored either.
    m_isResolvingBoard = true;
    // With no active board there is nothing to resolve to: the remembered choice stays stored, so a list
    // that is empty for a moment never overwrites it.
    setSelectedBoardID(activeBoards.empty() ? std::nullopt : m_preferences.destination(activeBoards));
    m_isResolvingBoard = false;
}

void QuickEntryState::prepare() {
    // A draft with any text, even blanks, keeps its type; only an empty one takes the default
    // again.
    if (m_content.isEmpty())
        setEntryType(m_preferences.defaultType());
    const auto boards = readActiveBoards();
    if (!boards) {
        report(boards.error());
        return;
    }
    assignResolved(*boards);
}

// Leaves a selection that is still active alone. An unset selection matches no board, so it is
// resolved too, but without the log line about a missing board.
void QuickEntryState::resolveBoard(const std::vector<QuickEntryBoard>& activeBoards) {
    const bool present = std::any_of(activeBoards.begin(), activeBoards.end(),
                                     [this](const QuickEntryBoard& b) { return b.id == m_selectedBoardID; });
    if (present)
        return;
    if (m_selectedBoardID)
        qCInfo(logQuickEntry) << "Missing Quick Entry board; selecting fallback";
    assignResolved(activeBoards);
}

bool QuickEntryState::save() {
    if (m_isAttachingFiles) {
        setErrorMessage(tr("Wait for the files to finish attaching before saving."));
        return false;
    }
    if (m_content.trimmed().isEmpty())
        return false;
    ModelContext* context = m_context ? m_context() : nullptr;
    if (!context) {
        report(EntryServiceError::readOnlyStore);
        return false;
    }
    // Read afresh, because the selected board may have gone since the draft was prepared. The
    // lookup below uses this same list, so it fails only when resolving gave no active board.
    const auto boards = BoardService{*context}.boards();
    if (!boards) {
        report(boards.error());
        return false;
    }
    const std::vector<Board*> active = BoardService::activeBoards(*boards);
    resolveBoard(QuickEntryBoard::activeBoards(active));
    const auto chosen = std::find_if(active.begin(), active.end(),
                                     [this](const Board* b) { return b->id() == m_selectedBoardID; });
    if (chosen == active.end()) {
        setErrorMessage(tr("No boards available. Open the main app to create a board."));
        qCWarning(logQuickEntry) << "Quick Entry has no destination board";
        return false;
    }
    Board& destination = **chosen;
    const EntryService service{*context};
    // Starts as success and takes an error only from a failed service call.
    Status created;
    if (m_entryType == EntryType::todo) {
        const auto todos = service.createTodos(todoContents(m_content), destination, std::nullopt,
                                               std::nullopt, now(), m_schedule, m_attachments);
        if (!todos)
            created = todos.error();
    } else {
        const AttributedString text =
            RichTextSerializer::applyingHeading(m_heading, RichTextSerializer::plainRichText(m_content));
        const auto entry =
            service.createText(text, destination, std::nullopt, std::nullopt, now(), m_attachments);
        if (!entry)
            created = entry.error();
    }
    if (!created) {
        report(created.error());
        return false;
    }
    // Stored only once the entry exists. This is also where a fallback board becomes the
    // remembered one.
    m_preferences.setLastBoardID(destination.id());
    reset();
    return true;
}

void QuickEntryState::reset() {
    // Comes first, as every assign below may run slots. The new revision makes a running read
    // stale, and finishAttaching then returns before clearing the flag, so reset has to clear it
    // itself. The selected board is kept for the next draft.
    m_draftRevision = QUuid::createUuid();
    assign(m_isAttachingFiles, false);
    assign(m_content, QString());
    assign(m_schedule, TodoSchedule{});
    assign(m_heading, std::optional<HeadingLevel>());
    assign(m_attachments, QList<EntryAttachment>());
    assign(m_entryType, m_preferences.defaultType());
    assign(m_errorMessage, std::optional<QString>());
    assign(m_keptAtQuit, false);
}

bool QuickEntryState::blocksAttachments() const {
    return m_entryType == EntryType::text && m_heading.has_value();
}

void QuickEntryState::attachFiles(const QList<QUrl>& urls, FileReader readFiles) {
    if (m_isAttachingFiles)
        return;
    const QUuid revision = m_draftRevision;
    // Raised before the checks, because their refusals also end in finishAttaching, which lowers
    // it again. A second call in the meantime is ignored.
    assign(m_isAttachingFiles, true);
    if (blocksAttachments()) {
        finishAttaching(revision, EntryServiceError::headingAttachments);
        return;
    }
    // Counts the files already attached and refuses before reading any. If the limit were 10 with
    // 8 attached, 3 more would be refused and 2 let through.
    if (urls.size() > EntryAttachment::maximumCount - m_attachments.size()) {
        finishAttaching(revision, AttachmentError::tooLarge);
        return;
    }
    auto* watcher = new QFutureWatcher<Result<QList<EntryAttachment>>>(this);
    // Connected before setFuture, so a read that finishes at once is not missed. Watcher and
    // connection both belong to this object, so nothing is called back after it is destroyed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, revision] {
        watcher->deleteLater();
        const auto future = watcher->future();
        // A cancelled or empty future has no result to take, so this is tested before result() is
        // called.
        if (future.isCanceled() || future.resultCount() == 0)
            finishAttaching(revision, CancellationError::cancelled);
        else
            finishAttaching(revision, future.result());
    });
    watcher->setFuture(readFiles(urls));
}

void QuickEntryState::finishAttaching(const QUuid& revision, const Result<QList<EntryAttachment>>& read) {
    // A draft saved or cancelled meanwhile: the files are dropped without a word.
    if (revision != m_draftRevision)
        return;
    Status outcome;
    if (!read) {
        outcome = read.error();
    } else if (blocksAttachments()) {
        // The style may have changed while the files were read.
        outcome = EntryServiceError::headingAttachments;
    } else {
        // Joined to the list as it is now, so a file removed during the read stays removed. The
        // new files are taken all together or not at all.
        const QList<EntryAttachment> combined = m_attachments + *read;
        outcome = EntryAttachment::validate(combined);
        if (outcome) {
            setAttachments(combined);
            setErrorMessage(std::nullopt);
        }
    }
    if (!outcome)
        report(outcome.error());
    // Lowered last, so canSave stays false until the attachments or the error message are in
    // place.
    assign(m_isAttachingFiles, false);
}

// The person sees a readable message; the log gets only the error's domain and code, with none of
// the draft's text.
void QuickEntryState::report(const Error& error) {
    setErrorMessage(UserFacingError::message(error));
    qCWarning(logQuickEntry).noquote()
        << QStringLiteral("Quick Entry failed: %1 (%2)").arg(error.domain()).arg(error.code());
}

} // namespace varnik
