#pragma once

#include "Features/Common/UnsavedEdit.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QList>
#include <QString>

namespace varnik {

class ModelContext;

// Editors' text the store refused when the session ended, kept in a private file beside Quick Entry's draft
// until the next start puts it into the store, so an ending session never waits on a busy or unwritable
// store and loses nothing.
namespace KeptEdits {

// $XDG_DATA_HOME/varnik/unsaved-edits.json
QString defaultPath();

struct Kept {
    Timestamp keptAt = 0;
    QList<UnsavedEdit> edits;
};

// Writes the edits (added to any the file already holds) atomically, file 0600.
Status keep(const QList<UnsavedEdit>& edits, Timestamp keptAt, const QString& path = defaultPath());
// What the file holds; none when there is no file. A file that cannot be read as kept edits (damaged, too
// large, not a file of ours) is set aside under another name and logged, never opened again.
std::optional<Kept> read(const QString& path = defaultPath());
// Stores each kept edit: an edit of an entry that still exists replaces its text unless the entry was saved
// since; a new entry, or an edit
// whose entry is gone, becomes an entry at the end of its board (the Inbox when the board is gone), unless
// an entry with the same text was made there since it was kept (the editor saved it after all). Stops at
// the first save that fails and rewrites the file with what is left; the file goes once all are stored.
Status putBack(ModelContext& context, const QString& path = defaultPath());

} // namespace KeptEdits

} // namespace varnik
