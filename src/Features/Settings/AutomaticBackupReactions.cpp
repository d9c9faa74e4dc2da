#include "Features/Settings/AutomaticBackupReactions.h"

namespace varnik {

void AutomaticBackupReactions::observe(const AutomaticBackupPreferences& preferences) {
    const Seen now{preferences.enabled, preferences.folder};
    const bool first = !m_seen;
    // Each value is its own reaction, as two changes seen at one drawing ask twice; the service ignores a
    // check that arrives while one runs.
    const int changes = first ? 0 : int(m_seen->enabled != now.enabled) + int(m_seen->folder != now.folder);
    m_seen = now;
    for (int i = 0; i < changes; ++i) {
        if (m_requestCheck)
            m_requestCheck();
    }
}

} // namespace varnik
