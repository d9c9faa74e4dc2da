#pragma once

#include "AppState/MainNavigationRequest.h"
#include "Features/Board/BoardView.h"

#include <QWidget>

namespace varnik {

class AppPreferences;
class WindowNavigator;
class StoreHub;
class UndoManager;

// The main window's detail pane while a board is selected: the board's page.
class BoardPane final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        StoreHub& store;
        WindowNavigator* windows = nullptr;
        AppPreferences* preferences = nullptr;
        UndoManager* undoManager = nullptr; // the window's: deletes from the board are undone with it
    };

    BoardPane(Services services, const QUuid& boardID, QWidget* parent = nullptr);
    // A pane without the window's services (no undo, no coordinator).
    BoardPane(StoreHub& store, const QUuid& boardID, const QString& name, QWidget* parent = nullptr);

    const QUuid& boardID() const { return m_boardID; }
    BoardView& page() { return *m_page; }
    BoardContentView& content() { return m_page->content(); }
    BoardEntriesModel& entriesModel() { return m_page->content().model(); }
    // Selects the request's entry and opens the requested composer.
    void apply(const MainNavigationRequest& request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QUuid m_boardID;
    BoardView* m_page = nullptr;
};

} // namespace varnik
