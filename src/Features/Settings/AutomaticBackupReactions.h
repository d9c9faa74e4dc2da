#pragma once

#include "Services/Backup/AutomaticBackupSettings.h"

#include <functional>
#include <optional>

namespace varnik {

// Asks for an automatic backup check when "Back Up Daily" or the chosen folder changed since the section
// was last drawn, never when it is first drawn: switching backups on, or choosing a folder while they are
// on, backs up at once when one is due.
class AutomaticBackupReactions {
public:
    explicit AutomaticBackupReactions(std::function<void()> requestCheck)
        : m_requestCheck(std::move(requestCheck)) {}

    // Called with the stored values each time the section is drawn.
    void observe(const AutomaticBackupPreferences& preferences);

private:
    struct Seen {
        bool enabled = false;
        std::optional<BackupFolderReference> folder;
    };
    std::function<void()> m_requestCheck;
    std::optional<Seen> m_seen;
};

} // namespace varnik
