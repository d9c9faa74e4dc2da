#include "Features/Common/KeptEdits.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/EntryServiceError.h"
#include "Shared/FileSafety.h"
#include "Shared/Logging.h"
#include "Shared/TodoSchedule.h"
#include "Shared/UuidText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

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
    return edit;
}

std::optional<Kept> parse(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(bytes, &error).object();
    const QJsonValue keptAt = object.value(QLatin1String("keptAt"));
    const QJsonArray edits = object.value(QLatin1String("edits")).toArray();
    if (error.error != QJsonParseError::NoError || !keptAt.isDouble() || edits.size() > maximumCount)
        return std::nullopt;
    Kept kept{.keptAt = keptAt.toDouble()};
    for (const QJsonValue& value : edits) {
        auto edit = editOf(value.toObject());
        if (!edit)
            return std::nullopt;
        kept.edits.append(std::move(*edit));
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
    const QJsonObject object{{QStringLiteral("keptAt"), kept.keptAt}, {QStringLiteral("edits"), edits}};
    return FileSafety::writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Result<Entry*> entryWithID(ModelContext& context, const QUuid& id) {
    auto found = context.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, {}});
    if (!found)
        return found.error();
    return found->empty() ? nullptr : found->front();
}

// Whether the board holds an entry with the text made since it was kept: the editor's own save went through
// after the file was written.
bool alreadyStored(const Board& board, const UnsavedEdit& edit, Timestamp keptAt) {
    const QString text = edit.text.string().trimmed();
    for (const Entry* entry : board.storedEntries()) {
        if (!entry->isDeleted() && entry->createdAt() >= keptAt && entry->content().trimmed() == text)
            return true;
    }
    return false;
}

Status store(ModelContext& context, const UnsavedEdit& edit, Timestamp keptAt) {
    const EntryService entries{context};
    if (edit.entryID) {
        auto entry = entryWithID(context, *edit.entryID);
        if (!entry)
            return entry.error();
        if (*entry && (*entry)->board()) {
            // Saved since it was kept (the session's end was called off and the person went on): that text
            // is the later one.
            if ((*entry)->updatedAt() >= keptAt)
                return {};
            if ((*entry)->type() == EntryType::todo)
                return entries.updateTodo(**entry, edit.text.string(), now());
            return entries.updateText(**entry, edit.text, now());
        }
    }
    const BoardService boards{context};
    auto board = boards.board(edit.boardID);
    if (board && !*board)
        board = boards.inboxBoard();
    if (!board)
        return board.error();
    if (!*board)
        return EntryServiceError::entryUnavailable;
    if (alreadyStored(**board, edit, keptAt))
        return {};
    if (edit.type == EntryType::todo) {
        auto created =
            entries.createTodos({edit.text.string()}, **board, std::nullopt, std::nullopt, now(), {}, {});
        return created ? Status() : Status(created.error());
    }
    auto created = entries.createText(edit.text, **board, std::nullopt, std::nullopt, now(), {});
    return created ? Status() : Status(created.error());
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
        if (const Status stored = store(context, kept->edits.front(), kept->keptAt); !stored) {
            if (const Status rewritten = write(*kept, path); !rewritten)
                return rewritten;
            return stored;
        }
        kept->edits.removeFirst();
    }
    return write(*kept, path);
}

} // namespace varnik::KeptEdits
