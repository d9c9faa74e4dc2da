#pragma once

#include <QString>

#include <optional>

namespace varnik {

// One row's side of file drops: how many more files its entry takes and the hint shown while files
// hover over it or are being attached.
struct EntryFileDropState {
    std::optional<int> droppedFileCount; // files of a drag over the row; none when no file drag is over it
    bool isAttachingFiles = false;       // a drop on this row is being processed
    std::optional<int> attachmentCount;  // the entry's attachments; none when they cannot be read
    bool allowsAttachments = true;       // a todo, or a text entry that does not begin with a heading

    static constexpr int maximumAttachments = 3;

    enum class Hint { hidden, attaching, allowed, tooMany };

    // 0 while attaching, for an entry that takes no attachments or whose attachments cannot be read;
    // otherwise the free places, never clamped (more than 3 attachments refuse every drop).
    int capacity() const;
    // The hovering files fit (none hovering counts as fitting) and nothing is being attached.
    bool fileDropAllowed() const;
    Hint hint() const;
    // "Attaching files…", "Drop to attach file", "Drop to attach 2 files", "Too many files for this entry";
    // empty while hidden.
    QString hintText() const;

private:
    int freePlaces() const;
};

} // namespace varnik
