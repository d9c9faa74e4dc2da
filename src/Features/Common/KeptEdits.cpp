#include "Features/Common/KeptEdits.h"

#include "Features/Common/EntryTextDigest.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "RichText/RichTextSerializer.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/EntryServiceError.h"
#include "Shared/FileSafety.h"
#include "Shared/Logging.h"
#include "Shared/TodoSchedule.h"
#include "Shared/UuidText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace varnik::KeptEdits {

namespace {

// The open editors of both windows, each within the entry limits (Base64 adds a third).
constexpr qsizetype maximumCount = 16;
constexpr qint64 maximumFileSize = maximumCount * (EntryContentLimit::maximumEncodedSize * 4 / 3 + 1024);

Result<QJsonObject> objectOf(const UnsavedEdit& edit) {
    auto bytes = RichTextSerializer::encode(edit.text);
    if (!bytes)
        return bytes.error();
    QJsonObject object{
        {QStringLiteral("board"), uuidText(edit.boardID)},
        {QStringLiteral("type"),
         edit.type == EntryType::todo ? QStringLiteral("todo") : QStringLiteral("text")},
        {QStringLiteral("text"), QString::fromLatin1(bytes->toBase64())},
    };
    if (edit.entryID)
        object.insert(QStringLiteral("entry"), uuidText(*edit.entryID));
    if (edit.base)
        object.insert(QStringLiteral("base"), QString::fromLatin1(*edit.base));
    return object;
}

std::optional<UnsavedEdit> editOf(const QJsonObject& object) {
    const auto board = parseUuid(object.value(QLatin1String("board")).toString());
    const QString type = object.value(QLatin1String("type")).toString();
    const auto bytes = QByteArray::fromBase64Encoding(
        object.value(QLatin1String("text")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!board || (type != QLatin1String("todo") && type != QLatin1String("text")) || !bytes)
        return std::nullopt;
    auto text = RichTextSerializer::decode(*bytes);
    if (!text)
        return std::nullopt;
    UnsavedEdit edit{.boardID = *board,
                     .type = type == QLatin1String("todo") ? EntryType::todo : EntryType::text,
                     .text = std::move(text).value()};
    if (object.contains(QLatin1String("entry"))) {
        edit.entryID = parseUuid(object.value(QLatin1String("entry")).toString());
        if (!edit.entryID)
            return std::nullopt;
    }
    if (object.contains(QLatin1String("base"))) {
        const QJsonValue base = object.value(QLatin1String("base"));
        if (!base.isString() || !EntryTextDigest::isWellFormed(base.toString().toLatin1()))
            return std::nullopt;
        edit.base = base.toString().toLatin1();
    }
    return edit;
}

std::optional<Kept> parse(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject object = document.object();
    const QJsonValue keptAt = object.value(QLatin1String("keptAt"));
    const QJsonValue listed = object.value(QLatin1String("edits"));
    const QJsonValue storedValue = object.value(QLatin1String("stored"));
    // Of another shape (edits not a list, say): not a file of ours, set aside rather than taken for empty.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !keptAt.isDouble() ||
        !listed.isArray() || (!storedValue.isUndefined() && !storedValue.isArray()))
        return std::nullopt;
    const QJsonArray edits = listed.toArray();
    if (edits.size() > maximumCount)
        return std::nullopt;
    Kept kept{.keptAt = keptAt.toDouble()};
    for (const QJsonValue& value : edits) {
        if (!value.isObject())
            return std::nullopt;
        auto edit = editOf(value.toObject());
        if (!edit)
            return std::nullopt;
        kept.edits.append(std::move(*edit));
    }
    const QJsonArray stored = storedValue.toArray();
    if (stored.size() > maximumCount)
        return std::nullopt;
    for (const QJsonValue& value : stored) {
        const auto id = parseUuid(value.toString());
        if (!id)
            return std::nullopt;
        kept.stored.append(*id);
    }
    return kept;
}

Status write(const Kept& kept, const QString& path) {
    if (kept.edits.isEmpty()) {
        QFile::remove(path);
        return {};
    }
    VARNIK_TRY(FileSafety::ensurePrivateDirectory(QFileInfo(path).absolutePath()));
    QJsonArray edits;
    for (const UnsavedEdit& edit : kept.edits) {
        auto object = objectOf(edit);
        if (!object)
            return object.error();
        edits.append(*object);
    }
    QJsonObject object{{QStringLiteral("keptAt"), kept.keptAt}, {QStringLiteral("edits"), edits}};
    if (!kept.stored.isEmpty()) {
        QJsonArray stored;
        for (const QUuid& id : kept.stored)
            stored.append(uuidText(id));
        object.insert(QStringLiteral("stored"), stored);
    }
    return FileSafety::writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Result<Entry*> entryWithID(ModelContext& context, const QUuid& id) {
    auto found = context.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, {}});
    if (!found)
        return found.error();
    return found->empty() ? nullptr : found->front();
}

bool hasContent(const AttributedString& text) {
    return RichTextSerializer::containsTable(text) || !text.string().trimmed().isEmpty();
}

// Whether the entry holds the edit's text as its save would store it.
bool holdsText(const Entry& entry, const UnsavedEdit& edit) {
    if (entry.type() != edit.type)
        return false;
    if (edit.type == EntryType::todo) {
        const auto content = EntryService::normalized(edit.text.string());
        return content && entry.content() == *content;
    }
    const AttributedString text = RichTextSerializer::normalized(edit.text);
    const auto bytes = RichTextSerializer::encode(text);
    return bytes && entry.content() == text.string() && entry.richTextData() == *bytes;
}

// An entry with the edit's text made on the board since it was kept that no other kept edit accounts for:
// the editor saved it after all, or an earlier start stored it and ended before the file said so.
Entry* madeSince(const Board& board, const UnsavedEdit& edit, const Kept& kept) {
    for (Entry* entry : board.storedEntries()) {
        if (!entry->isDeleted() && entry->createdAt() >= kept.keptAt && !kept.stored.contains(entry->id()) &&
            holdsText(*entry, edit))
            return entry;
    }
    return nullptr;
}

// Makes the edit a new entry on the board, right below `below` when that is one of its active entries;
// logs it with `what` and `where`, which say why and where it went.
Status storeAsNew(ModelContext& context, const UnsavedEdit& edit, Board& board, const Entry* below,
                  Kept& kept, const QString& what, const QString& where) {
    if (Entry* made = madeSince(board, edit, kept)) {
        kept.stored.append(made->id());
        qCInfo(logApplication).noquote()
            << QStringLiteral("%1 was already stored, as entry %2").arg(what, hashedIdentifier(made->id()));
        return {};
    }
    std::optional<QUuid> after;
    if (below && below->board() == &board) {
        const auto active = EntryService::activeEntries(board.storedEntries(), board.id());
        if (std::find(active.begin(), active.end(), below) != active.end())
            after = below->id();
    }
    const EntryService entries{context};
    Result<Entry*> made = EntryServiceError::entryUnavailable;
    if (edit.type == EntryType::todo) {
        auto todos = entries.createTodos({edit.text.string()}, board, after, std::nullopt, now(), {}, {});
        if (!todos)
            return todos.error();
        made = todos->front();
    } else {
        made = entries.createText(edit.text, board, after, std::nullopt, now(), {});
        if (!made)
            return made.error();
    }
    kept.stored.append((*made)->id());
    qCInfo(logApplication).noquote()
        << QStringLiteral("%1 stored %2 as entry %3").arg(what, where, hashedIdentifier((*made)->id()));
    return {};
}

// Whether a save failed because the store cannot be written now (another program's lock, a full disk, a
// store or side file it cannot write), which passes, rather than because it refuses this text.
bool mayPassLater(const Error& error) {
    return error.is(EntryServiceError::readOnlyStore) || error.is(PersistenceError::busy) ||
           error.is(PersistenceError::diskFull) || error.is(PersistenceError::readOnly) ||
           error.is(PersistenceError::unusableFiles);
}

QString described(const UnsavedEdit& edit) {
    return edit.entryID ? QStringLiteral("Kept text of entry %1").arg(hashedIdentifier(*edit.entryID))
                        : QStringLiteral("Kept text of a new entry");
}

Status store(ModelContext& context, const UnsavedEdit& edit, Kept& kept) {
    const EntryService entries{context};
    const QString what = described(edit);
    if (edit.entryID) {
        auto found = entryWithID(context, *edit.entryID);
        if (!found)
            return found.error();
        Entry* entry = *found;
        // A todo's editor ends a blank draft without a save.
        if (entry && !entry->isDeleted() && entry->board() &&
            (edit.type == EntryType::text || hasContent(edit.text))) {
            if (holdsText(*entry, edit)) {
                qCInfo(logApplication).noquote() << QStringLiteral("%1 was already stored in it").arg(what);
                return {};
            }
            // Changed since the editing began (by another program, whatever time it gave, or by this one
            // after an ending was called off): that text stays, and the kept one goes right below it. A file
            // kept without the entry's first state can only go by the time it was kept.
            const bool changedSince =
                edit.base ? EntryTextDigest::of(*entry) != *edit.base : entry->updatedAt() >= kept.keptAt;
            if (changedSince || entry->type() != edit.type) {
                if (!hasContent(edit.text)) {
                    qCInfo(logApplication).noquote()
                        << QStringLiteral("%1 was empty; the entry changed since and keeps its text")
                               .arg(what);
                    return {};
                }
                return storeAsNew(context, edit, *entry->board(), entry, kept,
                                  what + QStringLiteral(", which changed since,"),
                                  QStringLiteral("beside it"));
            }
            const Status updated = edit.type == EntryType::todo
                                       ? entries.updateTodo(*entry, edit.text.string(), now())
                                       : entries.updateText(*entry, edit.text, now());
            // A text entry's editor emptied deletes the entry, as its own save would.
            if (updated)
                qCInfo(logApplication).noquote()
                    << (hasContent(edit.text)
                            ? QStringLiteral("%1 stored in it")
                            : QStringLiteral("%1 was empty; the entry is deleted, as its save would"))
                           .arg(what);
            return updated;
        }
    }
    if (!hasContent(edit.text)) {
        qCInfo(logApplication).noquote() << QStringLiteral("%1 was empty; nothing to store").arg(what);
        return {};
    }
    const BoardService boards{context};
    auto board = boards.board(edit.boardID);
    if (!board)
        return board.error();
    const bool boardGone = !*board;
    if (boardGone) {
        board = boards.inboxBoard();
        if (!board)
            return board.error();
        if (!*board)
            return EntryServiceError::entryUnavailable;
    }
    return storeAsNew(context, edit, **board, nullptr, kept,
                      edit.entryID ? what + QStringLiteral(", which is gone,") : what,
                      boardGone ? QStringLiteral("on the Inbox, its board being gone,")
                                : QStringLiteral("on its board"));
}

// Writes the edit into a file of its own beside the kept file, under a name no other file has; its path.
Result<QString> setAside(const UnsavedEdit& edit, Timestamp keptAt, const QString& path) {
    const QFileInfo kept(path);
    const QString base = kept.absolutePath() + QLatin1Char('/') + kept.completeBaseName() +
                         QStringLiteral(".set-aside-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = base + QStringLiteral(".json");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".json");
    VARNIK_TRY(write(Kept{.keptAt = keptAt, .edits = {edit}}, aside));
    return aside;
}

} // namespace

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/varnik/unsaved-edits.json");
}

Status keep(const QList<UnsavedEdit>& edits, Timestamp keptAt, const QString& path) {
    Kept kept{.keptAt = keptAt};
    // What an earlier end kept and no start has stored yet stays, ahead of this end's edits; its time is
    // the earlier one, so that neither is taken for a later save of the same text.
    if (const auto earlier = read(path)) {
        kept.keptAt = earlier->keptAt;
        kept.edits = earlier->edits;
        kept.stored = earlier->stored;
    }
    kept.edits.append(edits);
    if (kept.edits.size() > maximumCount)
        return Error(QStringLiteral("KeptEdits"), 1, QStringLiteral("Too many unsaved edits to keep"));
    return write(kept, path);
}

std::optional<Kept> read(const QString& path) {
    const std::optional<QByteArray> bytes =
        FileSafety::readOwnFile(path, {.maximumSize = maximumFileSize}, logApplication(), "Unsaved edits");
    if (!bytes)
        return std::nullopt;
    auto kept = parse(*bytes);
    if (!kept) {
        const auto aside = FileSafety::setAside(path);
        qCWarning(logApplication).noquote()
            << QStringLiteral("Unsaved edits file could not be read; kept as %1")
                   .arg(aside ? QFileInfo(*aside).fileName() : QStringLiteral("it was"));
    }
    return kept;
}

Status putBack(ModelContext& context, const QString& path) {
    auto kept = read(path);
    if (!kept)
        return {};
    while (!kept->edits.isEmpty()) {
        if (const Status stored = store(context, kept->edits.front(), *kept); !stored) {
            const Error& error = stored.error();
            auto aside = mayPassLater(error) ? Result<QString>(error)
                                             : setAside(kept->edits.front(), kept->keptAt, path);
            if (!aside) {
                if (const Status rewritten = write(*kept, path); !rewritten)
                    return rewritten;
                return error;
            }
            qCWarning(logApplication).noquote()
                << QStringLiteral("%1 set aside as %2: the store refuses it (%3 %4)")
                       .arg(described(kept->edits.front()), *aside, error.domain())
                       .arg(error.code());
        }
        kept->edits.removeFirst();
        // What is stored leaves the file at once: a start that ends now stores it no second time.
        if (!kept->edits.isEmpty())
            VARNIK_TRY(write(*kept, path));
    }
    return write(*kept, path);
}

} // namespace varnik::KeptEdits
