#pragma once

#include "AppState/AppPreferencesBackend.h"
#include "AppState/BoardPreferences.h"
#include "AppState/QuickEntryShortcut.h"
#include "Models/EntryType.h"
#include "Services/Backup/AutomaticBackupSettings.h"
#include "Shared/Timestamp.h"

#include <QJsonObject>
#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

namespace varnik {

// The one store of the user's preferences. It reads its backend once, when created, repairing what it
// cannot use; from then on it is the source of truth in memory, and every assignment writes the whole set
// back at once. Each property has a getter, a setter and a `<name>Changed` signal that is emitted only
// when the value really changed; assigning the current value still writes its key. Main thread only.
//
// Stored form (keys and encodings are the file's format): strings for the enumerations (their case name),
// numbers for integers, dates (seconds since 2001-01-01 UTC) and the font size in points, booleans, UUIDs as
// upper-case text, the backup folder as {"path","device","inode"} (device and inode as decimal text), the
// Quick Entry shortcut as {"keyCode","modifiers"}. An optional value that is none has no key.
//
// It is also the automatic backup service's settings (AutomaticBackupSettings): one source of truth.
class AppPreferences final : public QObject, public AutomaticBackupSettings {
    Q_OBJECT
public:
    enum class Appearance { system, light, dark };
    Q_ENUM(Appearance)
    // The text size of entries in points; 17, 19, 21 and 23 are no sizes.
    enum class FontSize {
        size10 = 10,
        size11 = 11,
        size12 = 12,
        standard = 13,
        size14 = 14,
        size15 = 15,
        size16 = 16,
        size18 = 18,
        size20 = 20,
        size22 = 22,
        size24 = 24
    };
    Q_ENUM(FontSize)
    enum class BoardSpacing { compact, comfortable };
    Q_ENUM(BoardSpacing)
    enum class LaunchDestination { lastBoard, board, upcoming };
    Q_ENUM(LaunchDestination)

    static constexpr int defaultReminderMinutesFallback = 540; // 09:00

    // Reads every key from `backend`, repairing what it cannot use (malformed board identifiers are removed
    // and logged; other unusable values read as their defaults and stay stored until assigned). The only
    // key it writes is "automaticBackupID" (created when missing).
    explicit AppPreferences(std::shared_ptr<AppPreferencesBackend> backend, QObject* parent = nullptr);
    ~AppPreferences() override;

    // The application's preferences: $XDG_CONFIG_HOME/varnik/preferences.json. The automatic backup settings
    // of the older separate file are moved in once (that file is then removed).
    static std::shared_ptr<AppPreferences> openUserPreferences();
    // The same over any backend and older backup settings file (tests).
    static std::shared_ptr<AppPreferences> open(std::shared_ptr<AppPreferencesBackend> backend,
                                                const QString& legacyBackupSettingsPath);

    AppPreferencesBackend& backend() const { return *m_backend; }

    // Raw values (exact, case-sensitive) and the sizes in their order.
    static QString rawValue(Appearance value);
    static QString rawValue(BoardSpacing value);
    static QString rawValue(LaunchDestination value);
    static std::optional<FontSize> fontSizeFromPoints(qint64 points);
    static const std::vector<FontSize>& allFontSizes();

    // --- Properties ---
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance value);
    FontSize fontSize() const { return m_fontSize; }
    void setFontSize(FontSize value);
    LaunchDestination launchDestination() const { return m_launchDestination; }
    void setLaunchDestination(LaunchDestination value);
    const std::optional<QUuid>& launchBoardID() const { return m_launchBoardID; }
    void setLaunchBoardID(const std::optional<QUuid>& value);
    const std::optional<QUuid>& quickEntryFixedBoardID() const { return m_quickEntryFixedBoardID; }
    void setQuickEntryFixedBoardID(const std::optional<QUuid>& value);
    // Minutes after midnight; written unchecked, read back as 540 when outside 0...1439.
    int defaultReminderMinutes() const { return m_defaultReminderMinutes; }
    void setDefaultReminderMinutes(int value);
    BoardSpacing boardSpacing() const { return m_boardSpacing; }
    void setBoardSpacing(BoardSpacing value);
    bool automaticBackupEnabled() const { return m_backup.enabled; }
    void setAutomaticBackupEnabled(bool value);
    // The chosen backup folder (the Linux form of a folder bookmark).
    const std::optional<BackupFolderReference>& automaticBackupBookmark() const { return m_backup.folder; }
    void setAutomaticBackupBookmark(const std::optional<BackupFolderReference>& value);
    const std::optional<Timestamp>& automaticBackupLastSuccess() const { return m_backup.lastSuccess; }
    void setAutomaticBackupLastSuccess(const std::optional<Timestamp>& value);
    // 7, 14 or 30 when read; written unchecked.
    int automaticBackupRetention() const { return m_backup.retention; }
    void setAutomaticBackupRetention(int value);
    // This installation's identifier (the automatic backup subfolder's suffix); fixed for the store's life.
    const QUuid& automaticBackupID() const { return m_backup.backupID; }
    const std::optional<QUuid>& defaultBoardID() const { return m_defaultBoardID; }
    void setDefaultBoardID(const std::optional<QUuid>& value);
    const std::optional<QUuid>& mainBoardSelectedBoardID() const { return m_mainBoardSelectedBoardID; }
    void setMainBoardSelectedBoardID(const std::optional<QUuid>& value);
    const std::optional<QUuid>& quickEntryDefaultBoardID() const { return m_quickEntryDefaultBoardID; }
    void setQuickEntryDefaultBoardID(const std::optional<QUuid>& value);
    const QuickEntryShortcut& quickEntryShortcut() const { return m_quickEntryShortcut; }
    // Also clears repairedShortcutPreference.
    void setQuickEntryShortcut(const QuickEntryShortcut& value);
    EntryType quickEntryDefaultType() const { return m_quickEntryDefaultType; }
    void setQuickEntryDefaultType(EntryType value);
    const std::optional<QUuid>& desktopBoardSelectedBoardID() const { return m_desktopBoardSelectedBoardID; }
    void setDesktopBoardSelectedBoardID(const std::optional<QUuid>& value);
    bool desktopBoardAlwaysOnTop() const { return m_desktopBoardAlwaysOnTop; }
    void setDesktopBoardAlwaysOnTop(bool value);
    bool desktopBoardShowOnLaunch() const { return m_desktopBoardShowOnLaunch; }
    void setDesktopBoardShowOnLaunch(bool value);
    // Whether the tray item is shown.
    bool showsMenuBarExtra() const { return m_showsMenuBarExtra; }
    void setShowsMenuBarExtra(bool value);
    // True when creation found a stored shortcut it could not use and took the default; never stored.
    bool repairedShortcutPreference() const { return m_repairedShortcutPreference; }

    // --- Board-valued preferences (AppPreferencesBoards.cpp) ---
    // Each takes the caller's list of boards (the caller decides which are candidates at all) and reads only
    // their identifier, archived flag and system identifier. Archived boards are never chosen.
    using Boards = BoardPreferences::Boards;
    using BoardCandidate = BoardPreferences::Candidate;
    using LaunchSelection = BoardPreferences::LaunchSelection;

    // The board for an entry whose destination nobody chose; stores the board it falls back to (and removes
    // the stored default when there is no candidate at all).
    std::optional<BoardCandidate> defaultBoard(Boards boards);
    // Quick Entry's destination: the fixed board, else the last used one (stored when it changes), else the
    // default board.
    std::optional<BoardCandidate> quickEntryBoard(Boards boards);
    // The Desktop Board window's board; stores nothing.
    std::optional<BoardCandidate> selectedBoard(Boards boards) const;
    // The main window's last board; stores nothing.
    std::optional<BoardCandidate> mainBoard(Boards boards) const;
    // What the main window selects at launch by launchDestination; stores nothing.
    std::optional<LaunchSelection> launchSelection(Boards boards) const;
    // Repairs the six board identifiers against the list; a second call with the same list writes nothing.
    void reconcileBoards(Boards boards);
    // Moves every board identifier equal to `from` (a merged board) to `to`, one step, unchecked.
    void remapBoard(const QUuid& from, const QUuid& to);

    // --- AutomaticBackupSettings ---
    const AutomaticBackupPreferences& current() const override { return m_backup; }
    // Assigns enabled, folder, last success and retention (the identifier is fixed) and writes once.
    Status update(const AutomaticBackupPreferences& values) override;

Q_SIGNALS:
    void appearanceChanged(varnik::AppPreferences::Appearance value);
    void fontSizeChanged(varnik::AppPreferences::FontSize value);
    void launchDestinationChanged(varnik::AppPreferences::LaunchDestination value);
    void launchBoardIDChanged();
    void quickEntryFixedBoardIDChanged();
    void defaultReminderMinutesChanged(int value);
    void boardSpacingChanged(varnik::AppPreferences::BoardSpacing value);
    void automaticBackupEnabledChanged(bool value);
    void automaticBackupBookmarkChanged();
    void automaticBackupLastSuccessChanged();
    void automaticBackupRetentionChanged(int value);
    void defaultBoardIDChanged();
    void mainBoardSelectedBoardIDChanged();
    void quickEntryDefaultBoardIDChanged();
    void quickEntryShortcutChanged();
    void quickEntryDefaultTypeChanged();
    void desktopBoardSelectedBoardIDChanged();
    void desktopBoardAlwaysOnTopChanged(bool value);
    void desktopBoardShowOnLaunchChanged(bool value);
    void showsMenuBarExtraChanged(bool value);
    void repairedShortcutPreferenceChanged(bool value);

private:
    void readAll();
    std::optional<QUuid> readBoardID(const QString& key);
    // Stores `value` under `key` (an undefined value removes the key) and writes the set.
    Status write(const QString& key, const QJsonValue& value);
    Status flush();
    template <class T, class Signal>
    bool assign(T& member, const T& value, const QString& key, const QJsonValue& encoded, Signal signal);
    bool assignBoardID(std::optional<QUuid>& member, const std::optional<QUuid>& value, const QString& key,
                       void (AppPreferences::*signal)());
    void setRepairedShortcutPreference(bool value);

    std::shared_ptr<AppPreferencesBackend> m_backend;
    QJsonObject m_stored; // what the backend holds
    bool m_batching = false;

    bool m_repairedShortcutPreference = false;
    LaunchDestination m_launchDestination = LaunchDestination::lastBoard;
    std::optional<QUuid> m_launchBoardID;
    std::optional<QUuid> m_quickEntryFixedBoardID;
    int m_defaultReminderMinutes = defaultReminderMinutesFallback;
    BoardSpacing m_boardSpacing = BoardSpacing::compact;
    AutomaticBackupPreferences m_backup;
    Appearance m_appearance = Appearance::system;
    FontSize m_fontSize = FontSize::standard;
    std::optional<QUuid> m_defaultBoardID;
    std::optional<QUuid> m_mainBoardSelectedBoardID;
    std::optional<QUuid> m_quickEntryDefaultBoardID;
    QuickEntryShortcut m_quickEntryShortcut;
    EntryType m_quickEntryDefaultType = EntryType::todo;
    std::optional<QUuid> m_desktopBoardSelectedBoardID;
    bool m_desktopBoardAlwaysOnTop = false;
    bool m_desktopBoardShowOnLaunch = false;
    bool m_showsMenuBarExtra = true;
};

} // namespace varnik
