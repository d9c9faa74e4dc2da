/*
 * Reads a backup by letting Qt parse the whole JSON text into a tree and then copying the fields
 * into a BackupDocument. One Mapper converts the values and remembers in a single flag whether one
 * was missing or had the wrong type. The caller checks that flag after the top-level fields and
 * after each record, and gives up with no document at all when it is false. Keys that are not
 * looked up are ignored.
 */
#include "Support/BackupJsonThroughTree.h"

#include "Services/Backup/BackupJsonReader.h"
#include "Shared/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace varnik::test {

namespace {

// Marks a failed field; the mapping stops at the first one.
struct Mapper {
    // Once false it stays false, as no method sets it back. A method that fails still returns a
    // placeholder, so the remaining fields of the same record are read as usual, and whoever uses
    // the results must check this flag first.
    bool ok = true;

    // A key with the value null counts as missing, just like an absent one. The value is returned
    // even then, and the converter it is passed to fails on it as well.
    QJsonValue required(const QJsonObject& object, QLatin1StringView key) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            ok = false;
        return value;
    }

    static bool present(const QJsonValue& value) { return !value.isUndefined() && !value.isNull(); }

    qint64 integer(const QJsonValue& value) {
        if (!value.isDouble()) {
            ok = false;
            return 0;
        }
        // toInteger gives its default for a fraction or a value beyond 64 bits; two defaults tell them apart.
        const qint64 a = value.toInteger(0);
        const qint64 b = value.toInteger(1);
        // For 2.5 the two calls give 0 and 1, which differ, so the value is refused. For 7 both
        // give 7, and a genuine 0 or 1 also gives the same result twice.
        if (a != b)
            ok = false;
        return a;
    }

    // Accepts whole numbers too, because isDouble() is true for every JSON number: 3 and 3.5 both
    // pass.
    double number(const QJsonValue& value) {
        if (!value.isDouble()) {
            ok = false;
            return 0;
        }
        return value.toDouble();
    }

    bool boolean(const QJsonValue& value) {
        if (!value.isBool()) {
            ok = false;
            return false;
        }
        return value.toBool();
    }

    QString string(const QJsonValue& value) {
        if (!value.isString()) {
            ok = false;
            return {};
        }
        return value.toString();
    }

    QUuid uuid(const QJsonValue& value) {
        if (!value.isString()) {
            ok = false;
            return {};
        }
        const auto id = parseUuid(value.toString());
        if (!id) {
            ok = false;
            return {};
        }
        return *id;
    }

    // Expects the bytes as Base64 text. Text that the strict decoder rejects fails the field and
    // is not decoded in part.
    QByteArray bytes(const QJsonValue& value) {
        if (!value.isString()) {
            ok = false;
            return {};
        }
        auto decoded = decodeStrictBase64(value.toString().toLatin1());
        if (!decoded) {
            ok = false;
            return {};
        }
        return std::move(*decoded);
    }

    // `read` is one of the converters above, passed as a pointer to member. An absent or null key
    // gives nullopt and is no failure, but a present value of the wrong type is: `"icon": 5`
    // clears the flag and returns an optional holding an empty string, which goes away with the
    // rejected document.
    template <class T, class Read>
    std::optional<T> optional(const QJsonObject& object, QLatin1StringView key, Read read) {
        const QJsonValue value = object.value(key);
        if (!present(value))
            return std::nullopt;
        return (this->*read)(value);
    }

    BackupDocument::BoardRecord board(const QJsonObject& o) {
        BackupDocument::BoardRecord r;
        r.id = uuid(required(o, QLatin1StringView("id")));
        r.name = string(required(o, QLatin1StringView("name")));
        r.createdAt = number(required(o, QLatin1StringView("createdAt")));
        r.updatedAt = number(required(o, QLatin1StringView("updatedAt")));
        r.sortOrder = integer(required(o, QLatin1StringView("sortOrder")));
        r.isSystem = boolean(required(o, QLatin1StringView("isSystem")));
        r.systemIdentifier = optional<QString>(o, QLatin1StringView("systemIdentifier"), &Mapper::string);
        r.icon = optional<QString>(o, QLatin1StringView("icon"), &Mapper::string);
        r.iconColor = optional<QString>(o, QLatin1StringView("iconColor"), &Mapper::string);
        r.isArchived = optional<bool>(o, QLatin1StringView("isArchived"), &Mapper::boolean);
        return r;
    }

    // An unknown type fails the document; the text type returned with it is only a placeholder and
    // not a fallback.
    EntryType type(const QJsonValue& value) {
        const auto parsed = entryTypeFromRawValue(string(value));
        if (!parsed) {
            ok = false;
            return EntryType::text;
        }
        return *parsed;
    }

    // The boardID has to be a valid UUID, but whether the document contains such a board is not
    // looked up here.
    BackupDocument::EntryRecord entry(const QJsonObject& o) {
        BackupDocument::EntryRecord r;
        r.id = uuid(required(o, QLatin1StringView("id")));
        r.boardID = uuid(required(o, QLatin1StringView("boardID")));
        r.type = type(required(o, QLatin1StringView("type")));
        r.content = string(required(o, QLatin1StringView("content")));
        r.richTextData = optional<QByteArray>(o, QLatin1StringView("richTextData"), &Mapper::bytes);
        r.createdAt = number(required(o, QLatin1StringView("createdAt")));
        r.updatedAt = number(required(o, QLatin1StringView("updatedAt")));
        r.sortOrder = integer(required(o, QLatin1StringView("sortOrder")));
        r.isCompleted = boolean(required(o, QLatin1StringView("isCompleted")));
        r.completedAt = optional<double>(o, QLatin1StringView("completedAt"), &Mapper::number);
        // The only optional field here read as an integer: a fraction is refused for it, while the
        // dates around it may have one.
        r.dueDay = optional<qint64>(o, QLatin1StringView("dueDay"), &Mapper::integer);
        r.dueDate = optional<double>(o, QLatin1StringView("dueDate"), &Mapper::number);
        r.dueStartDate = optional<double>(o, QLatin1StringView("dueStartDate"), &Mapper::number);
        r.reminderDate = optional<double>(o, QLatin1StringView("reminderDate"), &Mapper::number);
        r.attachmentData = optional<QByteArray>(o, QLatin1StringView("attachmentData"), &Mapper::bytes);
        return r;
    }

    QJsonArray array(const QJsonValue& value) {
        if (!value.isArray()) {
            ok = false;
            return {};
        }
        return value.toArray();
    }
};

} // namespace

std::optional<BackupDocument> readBackupJsonThroughTree(const QByteArray& bytes) {
    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    // Valid JSON is not enough, the top level must be an object: `[]` parses without an error and
    // is still refused.
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject root = json.object();

    Mapper map;
    BackupDocument document;
    document.schemaVersion = map.integer(map.required(root, QLatin1StringView("schemaVersion")));
    document.exportedAt = map.number(map.required(root, QLatin1StringView("exportedAt")));
    document.appVersion = map.string(map.required(root, QLatin1StringView("appVersion")));
    const QJsonArray boards = map.array(map.required(root, QLatin1StringView("boards")));
    const QJsonArray entries = map.array(map.required(root, QLatin1StringView("entries")));
    // Checked before the loops, because a missing or mistyped list comes back as an empty array
    // and would otherwise look like a backup with no boards or entries.
    if (!map.ok)
        return std::nullopt;

    document.boards.reserve(static_cast<std::size_t>(boards.size()));
    for (const QJsonValue& value : boards) {
        // Tested before the conversion, since toObject() turns any other value into an empty
        // object and would hide what was really there.
        if (!value.isObject())
            return std::nullopt;
        document.boards.push_back(map.board(value.toObject()));
        // The failed record is already in the list at this point, but the whole document is
        // discarded with it. Stopping here also saves reading the records that follow.
        if (!map.ok)
            return std::nullopt;
    }
    document.entries.reserve(static_cast<std::size_t>(entries.size()));
    for (const QJsonValue& value : entries) {
        if (!value.isObject())
            return std::nullopt;
        // The same Mapper serves the boards and the entries, so a document is returned only if no
        // field of either list has failed.
        document.entries.push_back(map.entry(value.toObject()));
        if (!map.ok)
            return std::nullopt;
    }
    return document;
}

} // namespace varnik::test
