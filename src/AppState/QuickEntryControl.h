#pragma once

#include <QString>

namespace varnik {

// What the application shell needs of the Quick Entry panel's controller: its draft, saving it, and
// bringing the panel forward or away. The controller exists only when the store opened.
class QuickEntryControl {
public:
    virtual ~QuickEntryControl() = default;

    virtual QString draftContent() const = 0;
    // False while files are still being attached, when no board is available, for empty content and when
    // saving failed.
    virtual bool saveDraft() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Keeps a draft that could not be saved for the next start, so that quitting never waits on it.
    virtual void keepDraftForNextStart() {}
};

} // namespace varnik
