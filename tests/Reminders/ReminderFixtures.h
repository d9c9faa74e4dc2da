/*
 * Builds the stores, entries and notification plumbing that the reminder tests share. SchedulerRig
 * drives a scheduler against a fake centre and turns its callback answers into plain return
 * values. addBoard and addTodo insert models into a context, which the caller then saves, as a
 * pass works on the saved store. SharedStoreFile puts a store on disk and reads it back through
 * separate containers, so a test can tell saved state from state in memory. PostCounter counts
 * change announcements.
 */
#pragma once

#include "Fakes/FakeNotificationCenter.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/Reminders/NativeNotificationClient.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Services/ServiceFixtures.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/UuidText.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace varnik::test {

// A real scheduler over the in-memory notification centre.
struct SchedulerRig {
    // The order of these members matters: client takes the address of center, scheduler takes
    // client, and members are built from the top down.
    FakeNotificationCenter center;
    std::shared_ptr<NativeNotificationClient> client = std::make_shared<NativeNotificationClient>(&center);
    std::shared_ptr<ReminderScheduler> scheduler = std::make_shared<ReminderScheduler>(client);

    explicit SchedulerRig(
        NotificationAuthorizationStatus status = NotificationAuthorizationStatus::authorized) {
        center.setAuthorizationStatus(status);
    }

    // One pass on the saved store at `now`; fails the test when it does not finish.
    Status reconcile(ModelContainer& container, std::optional<Timestamp> now) {
        std::optional<Status> outcome;
        scheduler->reconcile(container, now, [&](Status status) { outcome = std::move(status); });
        // The wait runs the event loop, so a callback that arrives after reconcile returns is
        // still seen. After 5000 ms without one the caller gets an Error, not a hang.
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 5000))
            return Error(QStringLiteral("test"), 1, QStringLiteral("pass did not finish"));
        return *outcome;
    }

    // The pending requests as identifier → fire date.
    QMap<QString, Timestamp> pendingDates() const {
        QMap<QString, Timestamp> result;
        // A request without a trigger is listed at distantPast, so it still shows up as pending.
        // Requests that share an identifier collapse into the last one read.
        for (const NotificationRequest& request : center.pendingRequests())
            result.insert(request.identifier, request.trigger ? request.trigger->fireDate : distantPast);
        return result;
    }
};

inline Board* addBoard(ModelContext& context, const QString& name, bool archived = false) {
    auto board = std::make_unique<Board>(QUuid::createUuid(), name, 0, 0, 0, false);
    board->setIsArchived(archived);
    // The context takes over the board; the returned pointer is for use, not for deletion.
    return context.insert(std::move(board));
}

inline Entry* addTodo(ModelContext& context, Board* board, const QString& text,
                      std::optional<Timestamp> reminder = std::nullopt,
                      std::optional<Timestamp> due = std::nullopt,
                      const QString& type = QStringLiteral("todo"), bool completed = false) {
    auto entry = std::make_unique<Entry>(QUuid::createUuid());
    entry->setTypeRawValue(type);
    entry->setContent(text);
    entry->setReminderDate(reminder);
    entry->setDueDate(due);
    entry->setIsCompleted(completed);
    // A completed entry gets 0 as a fixed completion time; an open one has none set here.
    if (completed)
        entry->setCompletedAt(0);
    entry->setBoard(board);
    return context.insert(std::move(entry));
}

} // namespace varnik::test

#include "Persistence/SharedModelContainer.h"
#include "Services/Intents/CompleteTodoIntent.h"
#include "Services/SharedStore/SharedStoreChangeNotifier.h"
#include "Support/TestSupport.h"

#include <QDir>

namespace varnik::test {

// A store file in the test's private home, opened the way the intents open the shared store: existing
// store only. Seeded through a container of its own.
struct SharedStoreFile {
    QString path;
    std::shared_ptr<ModelContainer> seed;

    explicit SharedStoreFile(const QString& name = QStringLiteral("Primary.store")) {
        // The random folder name keeps two stores with the same file name apart.
        const QString folder =
            homePath(QStringLiteral("store-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
        QDir().mkpath(folder);
        path = folder + QLatin1Char('/') + name;
        // A constructor has no status to return, so a store that cannot be created ends the test
        // program through qFatal.
        auto created = SharedModelContainer::make({.storeURL = path});
        if (!created)
            qFatal("cannot create the test store");
        seed = *created;
    }

    CompleteTodoIntent::ContainerFactory factory() const { return factory(path); }
    // Opens the existing store at `file`, as another process would.
    static CompleteTodoIntent::ContainerFactory factory(const QString& file) {
        // The path is captured by value, so the factory does not depend on the SharedStoreFile
        // staying alive. Each call opens another container.
        return [file] { return SharedModelContainer::make({.storeURL = file, .existingStoreOnly = true}); };
    }

    // A fresh read of one entry as saved.
    struct Saved {
        bool exists = false;
        bool completed = false;
        std::optional<Timestamp> completedAt;
    };
    Saved saved(const QUuid& id) const {
        // A container of its own reads what reached the file; changes left unsaved in seed do not
        // show.
        auto container = valueOf(SharedModelContainer::make({.storeURL = path, .existingStoreOnly = true}));
        auto context = container->makeContext();
        auto entries = valueOf(context->fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, {}}));
        // A deleted or unknown id gives the defaults, so exists is false.
        if (entries.empty())
            return {};
        return {true, entries.front()->isCompleted(), entries.front()->completedAt()};
    }

    QString lastAuthor() const {
        auto history = valueOf(seed->fetchHistory(std::nullopt));
        // The result is empty in two cases: no history at all, or a last change without an author.
        return history.empty() ? QString() : history.back().author;
    }
    qint64 historyToken() const { return valueOf(seed->currentHistoryToken()); }
};

// Counts "Varnik.SharedStoreChanged" posts made in this process since construction.
class PostCounter {
public:
    int count() const { return int(m_posts.count()); }

private:
    QSignalSpy m_posts{&SharedStoreChangeNotifier::instance(), &SharedStoreChangeNotifier::posted};
};

} // namespace varnik::test
