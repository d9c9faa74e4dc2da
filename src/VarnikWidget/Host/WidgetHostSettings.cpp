/*
 * Turns the widget records into a versioned JSON document and back, and keeps that document in one
 * file. Saving encodes the records and writes them atomically; loading reads the file up to a size
 * limit and hands the bytes to decode. Damage is handled at two levels: a bad document is refused
 * whole and its file moved aside, while a bad record is dropped and its neighbours are kept.
 */
#include "VarnikWidget/Host/WidgetHostSettings.h"

#include "Shared/FileSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUuid>

namespace varnik {

Q_LOGGING_CATEGORY(logWidgetHostSettings, "varnik.WidgetHost")

namespace {

// decode accepts exactly this number, so raising it alone makes load treat files written before as
// unusable.
constexpr int formatVersion = 1;

} // namespace

WidgetHostSettings::WidgetHostSettings(QString path)
    : m_path(std::move(path)) {}

QString WidgetHostSettings::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnik/widget-host.json");
}

QByteArray WidgetHostSettings::encode(const QList<WidgetInstanceRecord>& instances) {
    QJsonArray widgets;
    for (const WidgetInstanceRecord& record : instances) {
        QJsonObject object{{QStringLiteral("id"), record.id},
                           {QStringLiteral("family"), WidgetFamilies::name(record.family)}};
        // Absent values are left out, not written as null: a record that was never placed has
        // neither x nor y, which decode reads back as no position.
        if (record.position) {
            object.insert(QStringLiteral("x"), record.position->x());
            object.insert(QStringLiteral("y"), record.position->y());
        }
        if (record.configuration.choice) {
            object.insert(QStringLiteral("boardID"), record.configuration.choice->id);
            object.insert(QStringLiteral("boardName"), record.configuration.choice->title);
        }
        widgets.append(object);
    }
    const QJsonObject root{{QStringLiteral("version"), formatVersion}, {QStringLiteral("widgets"), widgets}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<QList<WidgetInstanceRecord>> WidgetHostSettings::decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // A missing or non-numeric version becomes -1, which never equals formatVersion, so the
    // document is refused.
    if (root.value(QStringLiteral("version")).toInt(-1) != formatVersion ||
        !root.value(QStringLiteral("widgets")).isArray())
        return std::nullopt;
    QList<WidgetInstanceRecord> records;
    QSet<QString> seen;
    for (const QJsonValue& value : root.value(QStringLiteral("widgets")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        const auto family = WidgetFamilies::fromName(object.value(QStringLiteral("family")).toString());
        // The ID must parse as a UUID, and of two usable records with the same ID the first wins.
        // An ID is noted as seen only once its family is known too, so a skipped record does not
        // block a later good one.
        if (QUuid::fromString(id).isNull() || !family || seen.contains(id))
            continue;
        seen.insert(id);
        WidgetInstanceRecord record;
        record.id = id;
        record.family = *family;
        const QJsonValue x = object.value(QStringLiteral("x"));
        const QJsonValue y = object.value(QStringLiteral("y"));
        // A place needs both numbers: x without y leaves the position absent.
        if (x.isDouble() && y.isDouble())
            record.position = QPoint(x.toInt(), y.toInt());
        // The ID alone decides whether there is a choice; a missing name only leaves its title
        // empty.
        const QJsonValue board = object.value(QStringLiteral("boardID"));
        if (board.isString())
            record.configuration.choice =
                WidgetChoice{board.toString(), object.value(QStringLiteral("boardName")).toString()};
        records.append(record);
    }
    return records;
}

QList<WidgetInstanceRecord> WidgetHostSettings::load() const {
    const auto bytes = FileSafety::readSmallFile(m_path, {.maximumSize = maximumFileSize});
    // No file is the normal state before the first save, so it gives no warning and nothing is
    // moved aside.
    if (!bytes && FileSafety::isMissingFile(bytes.error()))
        return {};
    const auto records = bytes ? decode(*bytes) : std::nullopt;
    if (records)
        return *records;
    const QString reason =
        bytes ? QStringLiteral("not widget settings") : FileSafety::refusalReason(bytes.error());
    // Moving the file away frees its path, so the next save does not write over what could not be
    // read.
    if (const auto aside = FileSafety::setAside(m_path))
        qCWarning(logWidgetHostSettings, "Unusable widget settings (%s) kept as %s", qUtf8Printable(reason),
                  qUtf8Printable(*aside));
    else
        qCWarning(logWidgetHostSettings, "Unusable widget settings (%s) at %s", qUtf8Printable(reason),
                  qUtf8Printable(m_path));
    return {};
}

Status WidgetHostSettings::save(const QList<WidgetInstanceRecord>& instances) const {
    // The folder may not exist before the first save, and the write needs it.
    VARNIK_TRY(FileSafety::ensurePrivateDirectory(QFileInfo(m_path).absolutePath()));
    return FileSafety::writeFileAtomically(m_path, encode(instances));
}

} // namespace varnik
