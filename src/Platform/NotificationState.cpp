/*
 * Turns a NotificationState into JSON Lines and back. After the header, each line is an object
 * whose single key names the kind of record. Reading handles every line by itself: one that fails
 * a check is counted and left out, and a record whose identifier was already read replaces the
 * earlier one. The record decoders return a complete value or nothing, so no half-read record
 * enters the state. A header with a higher version discards the whole reading.
 */
#include "Platform/NotificationState.h"

#include "Platform/NotificationLogging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace varnik {

namespace {

// The decoder accepts headers up to this number and refuses to read anything above it. Raising it
// therefore makes programs built with the lower number leave the file alone.
constexpr int formatVersion = 1;
const QString formatName = QStringLiteral("varnik.notifications");

// Keys of the stored form.
const QString kFormat = QStringLiteral("format");
// The spelling of these keys is part of the file format: changing one makes lines already on disk
// unreadable to the decoders below.
const QString kVersion = QStringLiteral("version");
const QString kAuthorization = QStringLiteral("authorization");
const QString kCategory = QStringLiteral("category");
const QString kPending = QStringLiteral("pending");
const QString kDelivered = QStringLiteral("delivered");
const QString kIdentifier = QStringLiteral("identifier");
const QString kTitle = QStringLiteral("title");
const QString kActions = QStringLiteral("actions");
const QString kBody = QStringLiteral("body");
const QString kCategoryIdentifier = QStringLiteral("categoryIdentifier");
const QString kUserInfo = QStringLiteral("userInfo");
const QString kSound = QStringLiteral("sound");
const QString kTrigger = QStringLiteral("trigger");
const QString kDate = QStringLiteral("date");
const QString kRepeats = QStringLiteral("repeats");
const QString kRequest = QStringLiteral("request");
const QString kAwaitingDisplay = QStringLiteral("awaitingDisplay");
const QString kServerId = QStringLiteral("serverId");
const QString kServerOwner = QStringLiteral("serverOwner");

QJsonObject encodeCategory(const NotificationCategory& category) {
    QJsonArray actions;
    for (const NotificationAction& action : category.actions)
        actions.append(QJsonObject{{kIdentifier, action.identifier}, {kTitle, action.title}});
    return QJsonObject{{kIdentifier, category.identifier}, {kActions, actions}};
}

QJsonObject encodeRequest(const NotificationRequest& request) {
    QJsonObject object{
        {kIdentifier, request.identifier},
        {kTitle, request.content.title},
        {kBody, request.content.body},
        {kCategoryIdentifier, request.content.categoryIdentifier},
        {kUserInfo, QJsonObject::fromVariantMap(request.content.userInfo)},
        {kSound, request.content.playsDefaultSound},
    };
    // The key is left out when there is no trigger, and decodeRequest takes its absence to mean
    // delivery at once.
    if (request.trigger)
        object.insert(kTrigger,
                      QJsonObject{{kDate, request.trigger->fireDate}, {kRepeats, request.trigger->repeats}});
    return object;
}

// The server id is widened to qint64 because ids go up to 4294967295, which an int cannot hold.
QJsonObject encodeDelivered(const DeliveredRecord& record) {
    return QJsonObject{
        {kRequest, encodeRequest(record.notification.request)},
        {kDate, record.notification.date},
        {kAwaitingDisplay, record.awaitingDisplay},
        {kServerId, static_cast<qint64>(record.serverId)},
        {kServerOwner, record.serverOwner},
    };
}

// Strict readers: a field of the wrong type makes the whole record unreadable.
std::optional<QString> readString(const QJsonObject& object, const QString& key) {
    // A missing key gives an undefined value, which is not a string, so absence and a wrong type
    // both yield nullopt. An empty string passes; callers that need text check for it themselves.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<Timestamp> readTimestamp(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double t = value.toDouble();
    if (!isRepresentable(t))
        return std::nullopt;
    return t;
}

// One bad action rejects the whole category, so a category never comes back with some of its
// buttons missing. An empty action list and empty titles are accepted; empty identifiers are not.
std::optional<NotificationCategory> decodeCategory(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto identifier = readString(object, kIdentifier);
    const QJsonValue actions = object.value(kActions);
    if (!identifier || identifier->isEmpty() || !actions.isArray())
        return std::nullopt;
    NotificationCategory category{*identifier, {}};
    for (const QJsonValue& actionValue : actions.toArray()) {
        // Anything but an object becomes an empty object here, so the reads below fail and the
        // category is refused.
        const QJsonObject action = actionValue.toObject();
        const auto actionIdentifier = readString(action, kIdentifier);
        const auto title = readString(action, kTitle);
        if (!actionIdentifier || actionIdentifier->isEmpty() || !title)
            return std::nullopt;
        category.actions.append({*actionIdentifier, *title});
    }
    return category;
}

std::optional<NotificationRequest> decodeRequest(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto identifier = readString(object, kIdentifier);
    const auto title = readString(object, kTitle);
    const auto body = readString(object, kBody);
    const auto category = readString(object, kCategoryIdentifier);
    const QJsonValue userInfo = object.value(kUserInfo);
    const QJsonValue sound = object.value(kSound);
    // Only the identifier must have text, since it is the key under which records replace each
    // other. Title, body and category may be empty but must be present.
    if (!identifier || identifier->isEmpty() || !title || !body || !category || !userInfo.isObject() ||
        !sound.isBool())
        return std::nullopt;
    NotificationRequest request{
        *identifier, {*title, *body, *category, userInfo.toObject().toVariantMap(), sound.toBool()}, {}};
    // The presence of the key decides, not its value. A null or malformed trigger becomes an empty
    // object, has no date and rejects the request; treating it as absent would turn a scheduled
    // notification into an immediate one.
    if (object.contains(kTrigger)) {
        const QJsonObject trigger = object.value(kTrigger).toObject();
        const auto date = readTimestamp(trigger.value(kDate));
        const QJsonValue repeats = trigger.value(kRepeats);
        if (!date || !repeats.isBool())
            return std::nullopt;
        request.trigger = NotificationTrigger{*date, repeats.toBool()};
    }
    return request;
}

std::optional<DeliveredRecord> decodeDelivered(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto request = decodeRequest(object.value(kRequest));
    const auto date = readTimestamp(object.value(kDate));
    const QJsonValue awaiting = object.value(kAwaitingDisplay);
    const QJsonValue serverId = object.value(kServerId);
    const auto owner = readString(object, kServerOwner);
    if (!request || !date || !awaiting.isBool() || !serverId.isDouble() || !owner)
        return std::nullopt;
    // JSON numbers arrive as doubles, and casting one outside the range of quint32 is undefined
    // behaviour, so the range is checked first. 4294967295 passes, while -1, 7.5 and 4294967296
    // reject the record.
    const double id = serverId.toDouble();
    if (id < 0 || id > 4294967295.0 || id != std::floor(id))
        return std::nullopt;
    return DeliveredRecord{{*request, *date}, awaiting.toBool(), static_cast<quint32>(id), *owner};
}

// Compact output has no line breaks, and a line break inside a string is written as an escape, so
// each object stays on one line. The decoder's splitting relies on this.
void appendLine(QByteArray& out, const QJsonObject& object) {
    out += QJsonDocument(object).toJson(QJsonDocument::Compact);
    out += '\n';
}

// Keeps one item per key, and the later one wins in the earlier one's place: reading A, B and then
// a new A gives the new A followed by B. The scan is linear in the length of the list.
template <class T> void replaceOrAppend(QList<T>& list, T item, const QString& (*key)(const T&)) {
    for (T& existing : list) {
        if (key(existing) == key(item)) {
            existing = std::move(item);
            return;
        }
    }
    list.append(std::move(item));
}

const QString& categoryKey(const NotificationCategory& c) {
    return c.identifier;
}
const QString& requestKey(const NotificationRequest& r) {
    return r.identifier;
}
// Delivered records are keyed by the request's identifier and not by the server id, because two
// servers may hand out the same id.
const QString& deliveredKey(const DeliveredRecord& r) {
    return r.notification.request.identifier;
}

} // namespace

// The order within each list is kept. A default state still produces two lines, the header and the
// authorization.
QByteArray encodeNotificationState(const NotificationState& state) {
    QByteArray out;
    appendLine(out, QJsonObject{{kFormat, formatName}, {kVersion, formatVersion}});
    appendLine(out, QJsonObject{{kAuthorization, static_cast<int>(state.authorization)}});
    for (const NotificationCategory& category : state.categories)
        appendLine(out, QJsonObject{{kCategory, encodeCategory(category)}});
    for (const NotificationRequest& request : state.pending)
        appendLine(out, QJsonObject{{kPending, encodeRequest(request)}});
    for (const DeliveredRecord& record : state.delivered)
        appendLine(out, QJsonObject{{kDelivered, encodeDelivered(record)}});
    return out;
}

// Empty input gives a default state with no skipped lines. A missing header is not an error:
// records are read without one.
NotificationStateReading decodeNotificationState(QByteArrayView bytes) {
    NotificationStateReading reading;
    NotificationState& state = reading.state;
    qsizetype start = 0;
    int lineNumber = 0;
    while (start < bytes.size()) {
        // For the bytes "a\nb" the first line ends at 1 and the next starts at 2. No further line
        // break is found, so the end becomes 3, the start becomes 4 and the loop stops.
        qsizetype end = bytes.indexOf('\n', start);
        const bool complete = end >= 0;
        if (!complete)
            end = bytes.size();
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        // Counted before blank lines are passed over, so the number in the warning matches the
        // line in the file.
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;

        bool understood = false;
        // The encoder ends every line with a line break, so a last line without one counts as cut
        // off and is skipped even if it would parse.
        if (complete && line.size() <= maximumNotificationStateLineLength) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
            const QJsonObject object = document.object();
            if (error.error == QJsonParseError::NoError && document.isObject() && object.size() >= 1) {
                // The header is the one line that may hold several keys; the record branches below
                // require exactly one.
                if (object.contains(kFormat)) {
                    if (object.value(kFormat).toString() == formatName && object.value(kVersion).isDouble()) {
                        understood = true;
                        if (object.value(kVersion).toDouble() > formatVersion) {
                            // Drops records from lines before the header too, so the caller gets
                            // an empty state together with the flag.
                            reading = {};
                            reading.newerFormat = true;
                            return reading;
                        }
                    }
                } else if (object.size() == 1 && object.contains(kAuthorization)) {
                    const QJsonValue value = object.value(kAuthorization);
                    // A value of 2 is accepted as authorized, while 2.5, 5 and "2" are not. If
                    // several such lines are readable, the last one counts.
                    const double raw = value.toDouble(-1);
                    if (value.isDouble() && raw >= 0 && raw <= 4 && raw == std::floor(raw)) {
                        state.authorization =
                            static_cast<NotificationAuthorizationStatus>(static_cast<int>(raw));
                        understood = true;
                    }
                } else if (object.size() == 1 && object.contains(kCategory)) {
                    if (auto category = decodeCategory(object.value(kCategory))) {
                        replaceOrAppend(state.categories, std::move(*category), &categoryKey);
                        understood = true;
                    }
                } else if (object.size() == 1 && object.contains(kPending)) {
                    if (auto request = decodeRequest(object.value(kPending))) {
                        replaceOrAppend(state.pending, std::move(*request), &requestKey);
                        understood = true;
                    }
                } else if (object.size() == 1 && object.contains(kDelivered)) {
                    if (auto record = decodeDelivered(object.value(kDelivered))) {
                        replaceOrAppend(state.delivered, std::move(*record), &deliveredKey);
                        understood = true;
                    }
                }
            }
        }
        // Unknown kinds of record end up here as well. Their content is not in the state, so
        // encoding that state again writes a file without them.
        if (!understood) {
            ++reading.skippedLines;
            qCWarning(logNotificationCenter, "Skipped unreadable line %d of the notification state",
                      lineNumber);
        }
    }
    return reading;
}

} // namespace varnik
