#pragma once

#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardController.h"
#include "Features/Board/BoardEntriesModel.h"
#include "Features/Common/BoardRecords.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

namespace varnik::test {

// Board A of an EntryStore shown by a controller and an entries model wired as the application wires them:
// the model's changes reconcile the controller's state on a later event-loop turn.
struct BoardFixture {
    EntryStore store;
    BoardEntriesModel model;
    QAbstractItemModelTester tester;
    BoardController controller;
    bool editorsAllowLeaving = true;

    explicit BoardFixture(const QStringList& entries)
        : store(entries)
        , model([this] { return store.context.get(); }, store.board("A")->id())
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
        , controller(BoardController::Dependencies{.contextSource = [this] { return store.context.get(); },
                                                   .undoManager = &store.undo,
                                                   .reminders = store.scheduler,
                                                   .commitEditors = [this] { return editorsAllowLeaving; }},
                     store.board("A")->id()) {
        QObject::connect(&model, &BoardEntriesModel::activeEntriesChanged, &controller,
                         &BoardController::entriesChanged);
    }

    // Lets the queued refresh and reconciliation run.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QUuid id(const QString& label) const { return store[label]->id(); }
    // The labels (the fixture's entries hold them as text) of board A's active entries, as stored.
    QStringList stored() {
        auto fresh = store.freshContext();
        auto boards =
            *fresh->fetch(BoardFetch{BoardPredicate::equal(BoardField::id, store.board("A")->id()), {}, 1});
        QStringList labels;
        for (const Entry* e :
             EntryService::activeEntries(boards.front()->storedEntries(), boards.front()->id()))
            labels.append(e->content());
        return labels;
    }
    // The text of the primary selection's entry, "-" for none.
    QString selectedLabel() const {
        const auto& selected = controller.state().selectedEntryID;
        const Entry* entry = selected ? BoardRecords::entry(*store.context, *selected) : nullptr;
        return selected ? (entry ? entry->content() : QStringLiteral("?")) : QStringLiteral("-");
    }
};

} // namespace varnik::test
