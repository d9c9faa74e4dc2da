#pragma once

#include "Shared/Result.h"

#include <QString>

namespace varnik {

class QuickEntryState;

// A draft that could not be saved when the application quit, kept in private files until the next start
// brings it back into the panel, so quitting (and logging out) never waits on it and loses nothing.
namespace QuickEntryKeptDraft {

// $XDG_DATA_HOME/varnik/quick-entry-draft.json
QString defaultPath();
// The private folder beside the draft file that holds the attachments' bytes, one file per attachment.
QString attachmentFolder(const QString& path);
// Writes the whole draft: text, type, style, schedule and attachments (files 0600, folders 0700, each
// written atomically, the attachments first). On failure nothing is left behind.
Status keep(const QuickEntryState& state, const QString& path = defaultPath());
// Puts a kept draft back into the state; true when there was one. Its files stay until `discard` (the
// draft was saved or cancelled) or the next `keep`, so a crash before then loses nothing; a file that
// holds no draft is removed. Attachments that are missing or break the attachment limits are dropped, the
// rest of the draft still comes back.
bool restore(QuickEntryState& state, const QString& path = defaultPath());
// Removes a kept draft's files.
void discard(const QString& path = defaultPath());

} // namespace QuickEntryKeptDraft

} // namespace varnik
