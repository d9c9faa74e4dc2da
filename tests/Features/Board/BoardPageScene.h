#pragma once

// Shared by the scene tests that show a board page.

#include "App/SceneSupport.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Board/BoardView.h"
#include "Models/Board.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace varnik::test {

// Runs the queued refreshes and builds the rows the page shows.
inline void settleBoardPage(BoardView& page) {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
    page.content().syncNow();
    QCoreApplication::processEvents();
}

// A board page over a store of its own, its board "A" dressed as the scene wants. The scene sets its entries
// up, then opens the page; `save` writes the picture into the folder named by `folderVariable`.
struct BoardPageScene {
    EntryStore store;
    StoreHub hub;
    std::unique_ptr<BoardView> page;
    const char* folderVariable;

    struct Look {
        QString name;
        QString iconColor;
        QString icon;
    };

    BoardPageScene(const QStringList& entries, const Look& look, const char* folderVariable)
        : store(entries)
        , folderVariable(folderVariable) {
        hub.setContext(store.container, *store.context);
        store.board("A")->setName(look.name);
        store.board("A")->setIconColor(look.iconColor);
        store.board("A")->setIcon(look.icon);
    }

    void open(const QString& board, QSize size) {
        (void)store.context->save();
        page = std::make_unique<BoardView>(BoardView::Options{
            .store = hub, .boardID = store.board(board)->id(), .undoManager = &store.undo});
        page->resize(size);
        page->show();
        (void)QTest::qWaitForWindowExposed(page.get());
        settle();
    }
    void settle() { settleBoardPage(*page); }
    BoardEntryRow* row(const QString& label) { return page->content().row(store[label]->id()); }

    void save(const QString& name, QWidget* overlay = nullptr) {
        QVERIFY(
            saveScene(*page, folderVariable, name, overlay ? QList<QWidget*>{overlay} : QList<QWidget*>{}));
    }
};

} // namespace varnik::test
