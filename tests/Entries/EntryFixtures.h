#pragma once

#include "Platform/UndoManager.h"
#include "Services/EntryService.h"
#include "Services/ServiceFixtures.h"

#include <QSignalSpy>

namespace varnik::test {

// A saved store with boards A, B and C (and any entries described as in EntryTable), a fake scheduler and
// an undo manager, all handed to the services it makes.
struct EntryStore {
    std::shared_ptr<ModelContainer> container = memoryContainer();
    std::unique_ptr<ModelContext> context = container->makeContext();
    std::shared_ptr<FakeReminderScheduler> scheduler = std::make_shared<FakeReminderScheduler>();
    UndoManager undo;
    BoardTable boards;
    EntryTable entries;

    explicit EntryStore(const QStringList& entrySpecs = {},
                        const QStringList& boardSpecs = {"A 1 0", "B 2 1", "C 3 2"}) {
        boards.add(*context, boardSpecs);
        entries.add(*context, boards, entrySpecs);
        if (!context->save())
            qFatal("cannot save the fixture");
    }

    EntryService service() { return EntryService{*context, scheduler, &undo}; }
    EntryService plainService() { return EntryService{*context}; }

    Entry* operator[](const QString& label) const { return entries[label]; }
    Board* board(const QString& label) const { return boards[label]; }

    // The board's active entries by label, in their order.
    QStringList active(const QString& board) const {
        Board* b = boards[board];
        return entries.labelsOf(EntryService::activeEntries(b->storedEntries(), b->id()));
    }
    // What a fresh context reads from the store for the entry with this identifier.
    std::unique_ptr<ModelContext> freshContext() { return container->makeContext(); }
    Entry* stored(std::unique_ptr<ModelContext>& fresh, const QUuid& id) {
        auto found = fresh->fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, {}});
        return found && !found->empty() ? found->front() : nullptr;
    }
    bool storeHolds(const QUuid& id) {
        auto fresh = freshContext();
        return stored(fresh, id) != nullptr;
    }
};

inline bool failedWith(const Status& status, const Error& expected) {
    return !status.ok() && status.error() == expected;
}
template <class T> bool failedWith(const Result<T>& result, const Error& expected) {
    return !result.ok() && result.error() == expected;
}

} // namespace varnik::test
