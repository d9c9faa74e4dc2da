/*
 * Keeps the preferences as typed members beside m_stored, the JSON object that is saved. At
 * creation readAll fills the members from the backend and gathers its repairs into one save.
 * Afterwards the setters of stored values run through assign, which updates the member, writes the
 * key and then announces a change. update does this for a group: m_batching holds back the save
 * and m_heldSignals the signals until the whole group is in place. Older backup settings have to
 * be imported before the object is created.
 */
#include "AppState/AppPreferences.h"

#include "Shared/UuidText.h"

#include <QFile>
#include <QLoggingCategory>

#include <cmath>

namespace varnik {

namespace {

Q_LOGGING_CATEGORY(logSettings, "varnik.Settings", QtInfoMsg)

namespace Key {
// Changing one of these texts cuts off the value stored under the old one: it stays in the file
// unread and the preference starts from its default.
const QString appearance = QStringLiteral("appearance");
const QString fontSize = QStringLiteral("fontSize");
const QString launchDestination = QStringLiteral("launchDestination");
const QString launchBoardID = QStringLiteral("launchBoardID");
const QString quickEntryFixedBoardID = QStringLiteral("quickEntryFixedBoardID");
const QString defaultReminderMinutes = QStringLiteral("defaultReminderMinutes");
const QString boardSpacing = QStringLiteral("boardSpacing");
const QString automaticBackupEnabled = QStringLiteral("automaticBackupEnabled");
const QString automaticBackupBookmark = QStringLiteral("automaticBackupBookmark");
const QString automaticBackupLastSuccess = QStringLiteral("automaticBackupLastSuccess");
const QString automaticBackupRetention = QStringLiteral("automaticBackupRetention");
const QString automaticBackupID = QStringLiteral("automaticBackupID");
const QString defaultBoardID = QStringLiteral("defaultBoardID");
const QString mainBoardSelectedBoardID = QStringLiteral("mainBoardSelectedBoardID");
const QString quickEntryDefaultBoardID = QStringLiteral("quickEntryDefaultBoardID");
const QString quickEntryShortcut = QStringLiteral("quickEntryShortcut");
const QString quickEntryDefaultType = QStringLiteral("quickEntryDefaultType");
const QString desktopBoardSelectedBoardID = QStringLiteral("desktopBoardSelectedBoardID");
const QString desktopBoardAlwaysOnTop = QStringLiteral("desktopBoardAlwaysOnTop");
const QString desktopBoardShowOnLaunch = QStringLiteral("desktopBoardShowOnLaunch");
const QString showsMenuBarExtra = QStringLiteral("showsMenuBarExtra");
} // namespace Key

// JSON numbers arrive as doubles, so only those that truncation leaves unchanged count as
// integers: 14.0 gives 14, while 14.5 and the string "14" give nothing.
std::optional<qint64> integerValue(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // A double holds every whole number up to 2^53, about 9.007e15, so this bound keeps the cast
    // exact and well inside the range of qint64.
    if (std::trunc(number) != number || std::abs(number) > 9e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// Undefined, unlike a JSON null, makes write() remove the key, which is how an absent value is
// stored.
QJsonValue encoded(const std::optional<QUuid>& id) {
    return id ? QJsonValue(uuidText(*id)) : QJsonValue(QJsonValue::Undefined);
}

QJsonValue encoded(const std::optional<BackupFolderReference>& folder) {
    return folder ? QJsonValue(folder->toJson()) : QJsonValue(QJsonValue::Undefined);
}

QJsonValue encoded(const std::optional<Timestamp>& date) {
    return date ? QJsonValue(*date) : QJsonValue(QJsonValue::Undefined);
}

// Carries the settings older versions kept in a file of their own into the preferences, once. Values the
// preferences already hold win; the old file is removed only once the preferences are written.
void importLegacyBackupSettings(AppPreferencesBackend& backend, const QString& legacyPath) {
    if (legacyPath.isEmpty() || !QFile::exists(legacyPath))
        return;
    const auto legacy = AutomaticBackupSettings::readLegacyFile(legacyPath);
    if (!legacy) {
        // Something that was no file of ours has been set aside already.
        if (QFile::exists(legacyPath))
            qCWarning(logSettings, "Old automatic backup settings could not be read; left in place");
        return;
    }
    // Works on the backend's object directly, since no AppPreferences exists yet.
    QJsonObject stored = backend.load();
    const auto adopt = [&](const QString& key, const QJsonValue& value) {
        // A retention of 30 already stored stays 30 even when the old file says 7.
        if (!stored.contains(key) && !value.isUndefined())
            stored.insert(key, value);
    };
    adopt(Key::automaticBackupEnabled, legacy->enabled);
    adopt(Key::automaticBackupBookmark, encoded(legacy->folder));
    adopt(Key::automaticBackupLastSuccess, encoded(legacy->lastSuccess));
    adopt(Key::automaticBackupRetention, legacy->retention);
    // The identifier differs from the values above: it also replaces a stored text that is no
    // UUID, which readAll would otherwise remove and replace with a new identifier.
    if (!legacy->backupID.isNull() && !parseUuid(stored.value(Key::automaticBackupID).toString()))
        stored.insert(Key::automaticBackupID, uuidText(legacy->backupID));
    if (!backend.save(stored))
        return; // the old file stays, so nothing is lost
    if (QFile::remove(legacyPath))
        qCInfo(logSettings, "Automatic backup settings moved into the preferences");
    else
        qCWarning(logSettings, "Old automatic backup settings file could not be removed");
}

} // namespace

AppPreferences::AppPreferences(std::shared_ptr<AppPreferencesBackend> backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend)) {
    // Members are set without signals here, as nobody can be connected to an object still under
    // construction.
    readAll();
}

AppPreferences::~AppPreferences() = default;

std::shared_ptr<AppPreferences> AppPreferences::openUserPreferences() {
    return open(AppPreferencesBackend::jsonFile(), AutomaticBackupSettings::legacyFilePath());
}

std::shared_ptr<AppPreferences> AppPreferences::open(std::shared_ptr<AppPreferencesBackend> backend,
                                                     const QString& legacyBackupSettingsPath) {
    // The order matters: the constructor's readAll stores a new automaticBackupID when it finds
    // none, and a later import would then keep that one and drop the identifier from the old file.
    importLegacyBackupSettings(*backend, legacyBackupSettingsPath);
    return std::make_shared<AppPreferences>(std::move(backend));
}

// The texts must match those readAll compares with, or a saved choice reads back as the default.
// The system case shares the final return, so a value outside the enumeration is written as
// "system" too.
QString AppPreferences::rawValue(Appearance value) {
    switch (value) {
    case Appearance::light:
        return QStringLiteral("light");
    case Appearance::dark:
        return QStringLiteral("dark");
    case Appearance::system:
        break;
    }
    return QStringLiteral("system");
}

QString AppPreferences::rawValue(BoardSpacing value) {
    return value == BoardSpacing::comfortable ? QStringLiteral("comfortable") : QStringLiteral("compact");
}

// lastBoard is the fallback in both directions: for other values here and for unknown texts in
// readAll.
QString AppPreferences::rawValue(LaunchDestination value) {
    switch (value) {
    case LaunchDestination::board:
        return QStringLiteral("board");
    case LaunchDestination::upcoming:
        return QStringLiteral("upcoming");
    case LaunchDestination::lastBoard:
        break;
    }
    return QStringLiteral("lastBoard");
}

// fontSizeFromPoints accepts only what is listed here, so a new enumerator must be added to this
// list as well; otherwise it is saved but read back as standard.
const std::vector<AppPreferences::FontSize>& AppPreferences::allFontSizes() {
    static const std::vector<FontSize> sizes{FontSize::size10,   FontSize::size11, FontSize::size12,
                                             FontSize::standard, FontSize::size14, FontSize::size15,
                                             FontSize::size16,   FontSize::size18, FontSize::size20,
                                             FontSize::size22,   FontSize::size24};
    return sizes;
}

std::optional<AppPreferences::FontSize> AppPreferences::fontSizeFromPoints(qint64 points) {
    for (const FontSize size : allFontSizes()) {
        if (static_cast<qint64>(size) == points)
            return size;
    }
    return std::nullopt;
}

// A missing key is the normal "none" and passes silently; a key that is present but holds no UUID
// is removed and logged.
std::optional<QUuid> AppPreferences::readBoardID(const QString& key) {
    const QJsonValue value = m_stored.value(key);
    if (value.isUndefined())
        return std::nullopt;
    if (const auto id = parseUuid(value.toString()))
        return id;
    (void)write(key, QJsonValue::Undefined);
    qCInfo(logSettings, "Removed malformed board preference: %s", qPrintable(key));
    return std::nullopt;
}

void AppPreferences::readAll() {
    // The loaded object is kept whole and saved back, so keys this class does not know survive a
    // save.
    m_stored = m_backend->load();
    // While this is set, write() changes only m_stored, so several removed identifiers cost one
    // save rather than one each.
    m_batching = true;

    const QString appearance = m_stored.value(Key::appearance).toString();
    // The match is exact: "Dark", a number or a missing key all read as system.
    m_appearance = appearance == QLatin1String("light")  ? Appearance::light
                   : appearance == QLatin1String("dark") ? Appearance::dark
                                                         : Appearance::system;
    // 0 is not a listed size, so a missing or fractional number takes the same path as an unknown
    // one: 17 finds no size and becomes standard, 13.
    m_fontSize = fontSizeFromPoints(integerValue(m_stored.value(Key::fontSize)).value_or(0))
                     .value_or(FontSize::standard);
    const QString destination = m_stored.value(Key::launchDestination).toString();
    m_launchDestination = destination == QLatin1String("board")      ? LaunchDestination::board
                          : destination == QLatin1String("upcoming") ? LaunchDestination::upcoming
                                                                     : LaunchDestination::lastBoard;
    m_launchBoardID = readBoardID(Key::launchBoardID);
    m_quickEntryFixedBoardID = readBoardID(Key::quickEntryFixedBoardID);
    const auto minutes = integerValue(m_stored.value(Key::defaultReminderMinutes));
    // 1439 is 23:59, the last minute of a day; 1440, -1 or 90.5 read as 540.
    m_defaultReminderMinutes = minutes && *minutes >= 0 && *minutes < 1440 ? static_cast<int>(*minutes)
                                                                           : defaultReminderMinutesFallback;
    m_boardSpacing = m_stored.value(Key::boardSpacing).toString() == QLatin1String("comfortable")
                         ? BoardSpacing::comfortable
                         : BoardSpacing::compact;
    m_backup.enabled = m_stored.value(Key::automaticBackupEnabled).toBool(false);
    m_backup.folder = BackupFolderReference::fromJson(m_stored.value(Key::automaticBackupBookmark));
    const QJsonValue lastSuccess = m_stored.value(Key::automaticBackupLastSuccess);
    m_backup.lastSuccess =
        lastSuccess.isDouble() ? std::optional<Timestamp>(lastSuccess.toDouble()) : std::nullopt;
    const auto retention = integerValue(m_stored.value(Key::automaticBackupRetention)).value_or(0);
    // The 0 for an unusable number falls through to 7, as does any other value: 10 reads as 7, 30
    // stays 30.
    m_backup.retention = retention == 14 || retention == 30 ? static_cast<int>(retention) : 7;
    // The board reader serves here because it parses any UUID key: a malformed identifier is
    // removed and logged, then a new one takes its place. Storing it right after lets the next
    // start find the same identifier.
    m_backup.backupID = readBoardID(Key::automaticBackupID).value_or(QUuid::createUuid());
    (void)write(Key::automaticBackupID, uuidText(m_backup.backupID));
    m_defaultBoardID = readBoardID(Key::defaultBoardID);
    m_mainBoardSelectedBoardID = readBoardID(Key::mainBoardSelectedBoardID);
    m_quickEntryDefaultBoardID = readBoardID(Key::quickEntryDefaultBoardID);

    const QJsonValue shortcut = m_stored.value(Key::quickEntryShortcut);
    const auto decoded = QuickEntryShortcut::fromJsonObject(shortcut.toObject());
    // toObject() turns a value of another kind into an empty object, so the kind is checked
    // separately from the decoding.
    if (shortcut.isObject() && decoded && decoded->isValid()) {
        m_quickEntryShortcut = *decoded;
    } else {
        m_quickEntryShortcut = QuickEntryShortcut::defaultShortcut();
        // A missing key only means that no shortcut was ever stored, so it takes the default
        // without a warning. Only a present but unusable value counts as repaired, and it stays in
        // m_stored until a shortcut is assigned.
        if (!shortcut.isUndefined()) {
            m_repairedShortcutPreference = true;
            qCWarning(logSettings, "Malformed Quick Entry shortcut; using default configuration");
        }
    }
    m_quickEntryDefaultType =
        entryTypeFromRawValue(m_stored.value(Key::quickEntryDefaultType).toString()) == EntryType::text
            ? EntryType::text
            : EntryType::todo;
    m_desktopBoardSelectedBoardID = readBoardID(Key::desktopBoardSelectedBoardID);
    m_desktopBoardAlwaysOnTop = m_stored.value(Key::desktopBoardAlwaysOnTop).toBool(false);
    m_desktopBoardShowOnLaunch = m_stored.value(Key::desktopBoardShowOnLaunch).toBool(false);
    const QJsonValue showsExtra = m_stored.value(Key::showsMenuBarExtra);
    // Only a stored false hides the item; a missing key or a value of another kind shows it.
    m_showsMenuBarExtra = showsExtra.isBool() ? showsExtra.toBool() : true;

    // Batching ends before the save, so later writes go out one by one. The save runs at every
    // creation, even when nothing was repaired.
    m_batching = false;
    (void)flush();
}

Status AppPreferences::write(const QString& key, const QJsonValue& value) {
    if (value.isUndefined())
        m_stored.remove(key);
    else
        m_stored.insert(key, value);
    // During a batch the returned Status says nothing about the disk; whoever started the batch
    // flushes and gets the real result.
    return m_batching ? Status() : flush();
}

// The whole set goes out each time. m_stored keeps changes whose save failed, so the next
// successful save carries them too.
Status AppPreferences::flush() {
    return m_backend->save(m_stored);
}

// The key is written even when the value is unchanged, which is how a default replaces an unusable
// stored value. Writing comes before the signal, so a slot finds the member and m_stored already
// up to date.
template <class T, class Signal>
bool AppPreferences::assign(T& member, const T& value, const QString& key, const QJsonValue& encodedValue,
                            Signal signal) {
    // Compared before the assignment, which would make the two equal. Only operator== is asked of
    // T.
    const bool changed = !(member == value);
    member = value;
    (void)write(key, encodedValue);
    if (changed) {
        // While update() collects, the signal is queued in the order of assignment; otherwise it
        // is emitted before the setter returns.
        if (m_heldSignals)
            m_heldSignals->emplace_back(std::move(signal));
        else
            signal();
    }
    return changed;
}

// Wraps the member function pointer in a callable that assign can call or queue. This fits signals
// without arguments, so receivers read the new identifier through its getter.
bool AppPreferences::assignBoardID(std::optional<QUuid>& member, const std::optional<QUuid>& value,
                                   const QString& key, void (AppPreferences::*signal)()) {
    return assign(member, value, key, encoded(value), [this, signal] { (this->*signal)(); });
}

// The lambda reads the member when it runs, not when it is made, so a held signal carries the
// value in force at its release. The other setters with a value in their signal do the same.
void AppPreferences::setAppearance(Appearance value) {
    assign(m_appearance, value, Key::appearance, rawValue(value),
           [this] { Q_EMIT appearanceChanged(m_appearance); });
}

void AppPreferences::setFontSize(FontSize value) {
    // The enumerators equal their point sizes, so size18 is stored as the number 18.
    assign(m_fontSize, value, Key::fontSize, static_cast<int>(value),
           [this] { Q_EMIT fontSizeChanged(m_fontSize); });
}

void AppPreferences::setLaunchDestination(LaunchDestination value) {
    assign(m_launchDestination, value, Key::launchDestination, rawValue(value),
           [this] { Q_EMIT launchDestinationChanged(m_launchDestination); });
}

void AppPreferences::setLaunchBoardID(const std::optional<QUuid>& value) {
    assignBoardID(m_launchBoardID, value, Key::launchBoardID, &AppPreferences::launchBoardIDChanged);
}

void AppPreferences::setQuickEntryFixedBoardID(const std::optional<QUuid>& value) {
    assignBoardID(m_quickEntryFixedBoardID, value, Key::quickEntryFixedBoardID,
                  &AppPreferences::quickEntryFixedBoardIDChanged);
}

void AppPreferences::setDefaultReminderMinutes(int value) {
    assign(m_defaultReminderMinutes, value, Key::defaultReminderMinutes, value,
           [this] { Q_EMIT defaultReminderMinutesChanged(m_defaultReminderMinutes); });
}

void AppPreferences::setBoardSpacing(BoardSpacing value) {
    assign(m_boardSpacing, value, Key::boardSpacing, rawValue(value),
           [this] { Q_EMIT boardSpacingChanged(m_boardSpacing); });
}

void AppPreferences::setAutomaticBackupEnabled(bool value) {
    assign(m_backup.enabled, value, Key::automaticBackupEnabled, value,
           [this] { Q_EMIT automaticBackupEnabledChanged(m_backup.enabled); });
}

// Leaves the last success as it is. A caller that must change the folder and clear that date in
// one step goes through update().
void AppPreferences::setAutomaticBackupBookmark(const std::optional<BackupFolderReference>& value) {
    assign(m_backup.folder, value, Key::automaticBackupBookmark, encoded(value),
           [this] { Q_EMIT automaticBackupBookmarkChanged(); });
}

void AppPreferences::setAutomaticBackupLastSuccess(const std::optional<Timestamp>& value) {
    assign(m_backup.lastSuccess, value, Key::automaticBackupLastSuccess, encoded(value),
           [this] { Q_EMIT automaticBackupLastSuccessChanged(); });
}

// A value such as 10 stays in force until the preferences are next read, where readAll turns it
// into 7.
void AppPreferences::setAutomaticBackupRetention(int value) {
    assign(m_backup.retention, value, Key::automaticBackupRetention, value,
           [this] { Q_EMIT automaticBackupRetentionChanged(m_backup.retention); });
}

void AppPreferences::setDefaultBoardID(const std::optional<QUuid>& value) {
    assignBoardID(m_defaultBoardID, value, Key::defaultBoardID, &AppPreferences::defaultBoardIDChanged);
}

void AppPreferences::setMainBoardSelectedBoardID(const std::optional<QUuid>& value) {
    assignBoardID(m_mainBoardSelectedBoardID, value, Key::mainBoardSelectedBoardID,
                  &AppPreferences::mainBoardSelectedBoardIDChanged);
}

void AppPreferences::setQuickEntryDefaultBoardID(const std::optional<QUuid>& value) {
    assignBoardID(m_quickEntryDefaultBoardID, value, Key::quickEntryDefaultBoardID,
                  &AppPreferences::quickEntryDefaultBoardIDChanged);
}

// Assigning the default after a repair changes no member and emits no quickEntryShortcutChanged,
// but it still overwrites the malformed stored value and clears the flag. When the shortcut does
// change, its slots run first and still see the flag set.
void AppPreferences::setQuickEntryShortcut(const QuickEntryShortcut& value) {
    assign(m_quickEntryShortcut, value, Key::quickEntryShortcut, value.toJsonObject(),
           [this] { Q_EMIT quickEntryShortcutChanged(); });
    setRepairedShortcutPreference(false);
}

void AppPreferences::setQuickEntryDefaultType(EntryType value) {
    // The qualification is needed: the class's own rawValue overloads hide the namespace's
    // function for EntryType.
    assign(m_quickEntryDefaultType, value, Key::quickEntryDefaultType, varnik::rawValue(value),
           [this] { Q_EMIT quickEntryDefaultTypeChanged(); });
}

void AppPreferences::setDesktopBoardSelectedBoardID(const std::optional<QUuid>& value) {
    assignBoardID(m_desktopBoardSelectedBoardID, value, Key::desktopBoardSelectedBoardID,
                  &AppPreferences::desktopBoardSelectedBoardIDChanged);
}

void AppPreferences::setDesktopBoardAlwaysOnTop(bool value) {
    assign(m_desktopBoardAlwaysOnTop, value, Key::desktopBoardAlwaysOnTop, value,
           [this] { Q_EMIT desktopBoardAlwaysOnTopChanged(m_desktopBoardAlwaysOnTop); });
}

void AppPreferences::setDesktopBoardShowOnLaunch(bool value) {
    assign(m_desktopBoardShowOnLaunch, value, Key::desktopBoardShowOnLaunch, value,
           [this] { Q_EMIT desktopBoardShowOnLaunchChanged(m_desktopBoardShowOnLaunch); });
}

void AppPreferences::setShowsMenuBarExtra(bool value) {
    assign(m_showsMenuBarExtra, value, Key::showsMenuBarExtra, value,
           [this] { Q_EMIT showsMenuBarExtraChanged(m_showsMenuBarExtra); });
}

// The flag is not stored, so it bypasses assign: no key is written, and the signal goes out at
// once even while others are held.
void AppPreferences::setRepairedShortcutPreference(bool value) {
    if (m_repairedShortcutPreference == value)
        return;
    m_repairedShortcutPreference = value;
    Q_EMIT repairedShortcutPreferenceChanged(value);
}

Status AppPreferences::update(const AutomaticBackupPreferences& values) {
    // Every value is in place before the first change is announced: a reaction to the new folder must
    // already see its last success cleared, or it takes today's backup as done.
    const bool outer = std::exchange(m_batching, true);
    std::vector<std::function<void()>> held;
    // The former values are kept and put back rather than reset, so a call made during another
    // batch leaves that batch running and its save to its owner.
    auto* const outerHeld = std::exchange(m_heldSignals, &held);
    setAutomaticBackupEnabled(values.enabled);
    setAutomaticBackupBookmark(values.folder);
    setAutomaticBackupLastSuccess(values.lastSuccess);
    setAutomaticBackupRetention(values.retention);
    // Both are restored before anything is announced. A slot that calls a setter then saves and
    // signals at once; otherwise it would append to `held` while the loop below walks it, and the
    // pointer would outlive this local list.
    m_heldSignals = outerHeld;
    m_batching = outer;
    // One save covers all four values and comes before the signals, so slots run with the save
    // already attempted.
    const Status written = outer ? Status() : flush();
    // Only values that really changed are in the list: a new folder with its date cleared gives
    // two announcements, folder first. They go out even when the save failed, because the members
    // have changed; the caller learns of the failure from the result.
    for (const auto& announce : held)
        announce();
    return written;
}

} // namespace varnik
