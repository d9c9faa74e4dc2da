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
    // Entries a start made (or found made) for edits no longer listed: another edit with the same text is
    // never taken for stored by one of them.
    QList<QUuid> stored;
};

// Writes the edits (added to any the file already holds) atomically, file 0600.
Status keep(const QList<UnsavedEdit>& edits, Timestamp keptAt, const QString& path = defaultPath());
// What the file holds; none when there is no file. A file that cannot be read as kept edits (damaged, too
// large, not a file of ours) is set aside under another name and logged, never opened again.
std::optional<Kept> read(const QString& path = defaultPath());
// Stores each kept edit and logs what became of it. An edit replaces its entry's text while the entry is
// still what its editor started from (its base; for an edit kept without one, while the entry was not
// saved since the text was kept); an entry changed since keeps its text and gets the edit beside it, as a
// new entry right below it. A new entry, or an edit whose entry is gone, becomes an entry at the end of its
// board (the Inbox when the board is gone). Text already there (the editor's own save went through after
// it was kept, or an earlier start stored it and ended before the file said so) is not stored again; each
// kept edit counts on its own, so two with the same text make two entries. An edit the store refuses for
// good (over the limits, say) is set aside in a file of its own beside this one; a save that fails for now
// stops, and the file is rewritten with what is left. The file goes once nothing is left.
Status putBack(ModelContext& context, const QString& path = defaultPath());

} // namespace KeptEdits

} // namespace varnik
