#pragma once

#include "Shared/Result.h"

#include <QString>

namespace varnik {

class QuickEntryState;

// A draft that could not be saved when the application quit, kept in a private file until the next start
// brings it back into the panel, so quitting (and logging out) never waits on it.
namespace QuickEntryKeptDraft {

// $XDG_DATA_HOME/varnik/quick-entry-draft.json
QString defaultPath();
// Writes the draft's text, type and style (0600, atomically).
Status keep(const QuickEntryState& state, const QString& path = defaultPath());
// Puts a kept draft back into the state and removes the file; true when there was one.
bool restore(QuickEntryState& state, const QString& path = defaultPath());

} // namespace QuickEntryKeptDraft

} // namespace varnik
