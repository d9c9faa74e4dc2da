#pragma once

#include "AppState/SidebarSelection.h"
#include "Models/EntryType.h"

#include <QObject>
#include <QUuid>

#include <optional>
#include <vector>

namespace varnik {

class Board;

// What views ask of the application's windows: to commit the editors before something leaves, to show the
// main window or search, to navigate, and to close or place the Desktop Board. The application implements
// it; views never see the windows themselves. Main thread only.
class WindowNavigator : public QObject {
    Q_OBJECT
public:
    enum class Editors { mainWindow, desktopBoard, all };

    using QObject::QObject;

    // Commits every open editor of the windows named; true when all of them may be left (the main
    // window's first for `all`, the Desktop Board's only when those allowed leaving).
    virtual bool commitEditors(Editors windows) = 0;
    // Commits the main window's editors, then asks it to show the destination; false when an editor
    // refused.
    virtual bool navigate(SidebarSelection destination, std::optional<QUuid> entryID = std::nullopt,
                          std::optional<EntryType> newEntryType = std::nullopt) = 0;
    virtual void showMainWindow() = 0;
    virtual void showSearch() = 0;
    virtual void showDesktopBoard() = 0;
    virtual void closeDesktopBoard() = 0;
    virtual void resetDesktopWindowPosition() = 0;
    // A restore replaced the data: undo is cleared, views rebuild and the main window shows the Inbox
    // (or the first of `boards`).
    virtual void didRestore(const std::vector<Board*>& boards) = 0;

Q_SIGNALS:
    // The data was replaced (a restore, or a new context); views built over the old data rebuild.
    void dataReplaced();
};

} // namespace varnik
