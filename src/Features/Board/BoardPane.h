#pragma once

#include "App/MainNavigationRequest.h"
#include "Features/Board/BoardEntriesModel.h"

#include <QLabel>
#include <QListView>
#include <QWidget>

namespace varnik {

class StoreHub;

// A board's page in the main window: its name above its active entries as plain rows. The rows follow the
// store: they are read again once per event-loop turn after a save or a replaced context.
class BoardPane final : public QWidget {
    Q_OBJECT
public:
    BoardPane(StoreHub& store, const QUuid& boardID, const QString& name, QWidget* parent = nullptr);

    const QUuid& boardID() const { return m_model.boardID(); }
    BoardEntriesModel& entriesModel() { return m_model; }
    QListView& list() { return *m_list; }
    void setName(const QString& name);
    // Selects the request's entry when it is among the rows (the new-entry part waits for the editor).
    void apply(const MainNavigationRequest& request);

private:
    StoreHub& m_store;
    BoardEntriesModel m_model;
    QLabel* m_title = nullptr;
    QListView* m_list = nullptr;
};

} // namespace varnik
