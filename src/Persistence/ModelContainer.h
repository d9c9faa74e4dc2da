#pragma once

#include "Persistence/SchemaHistory.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnik {

class Database;
class ModelContext;

// Where and how a store is kept.
struct ModelConfiguration {
    QString name = QStringLiteral("Primary");
    QString url; // file path of the store; empty when in memory
    bool isStoredInMemoryOnly = false;
    bool allowsSave = true;
    std::optional<QString> cloudKitContainerIdentifier;
    // How long the store's connection waits for another process's lock before a statement fails as busy,
    // opening included.
    int lockWaitMilliseconds = 5000;
};

// One saved transaction of the store's history.
struct HistoryTransaction {
    qint64 token = 0;
    QString author;
    Timestamp timestamp = 0;
};

// An open store: one connection, its main context, and the store's history. Identity matters: services
// compare containers by object, so it is always held through std::shared_ptr.
class ModelContainer : public QObject, public std::enable_shared_from_this<ModelContainer> {
    Q_OBJECT
public:
    // Opens (creating a missing file) and upgrades an older store to the current schema in one exclusive
    // transaction: a failed upgrade leaves the file as it was. An existing store at the current schema that
    // cannot be written (read-only file, folder or disk, no free space, or side files that are no regular
    // files) opens for reading only, with what its write-ahead log holds and without changing any of its
    // files: its configuration then does not allow saving and readOnlyReason() says why. On a disk without
    // room, nothing is created, not even a new store.
    static Result<std::shared_ptr<ModelContainer>>
    create(const ModelConfiguration& configuration, const MigrationPlan& plan = VarnikMigrationPlan::plan());
    ~ModelContainer() override;

    const ModelConfiguration& configuration() const { return m_configuration; }
    // Why a store asked for writable was opened for reading only (PersistenceError::readOnly, ::diskFull or
    // ::unusableFiles).
    const std::optional<Error>& readOnlyReason() const { return m_readOnlyReason; }
    // Why a save must be refused, none when saving is allowed: a full disk or unusable side files say so,
    // every other reason is `readOnly` (the caller's own read-only error). A store opened for reading only
    // because of such a cause is first opened for writing again when the cause is gone (space freed, the
    // side files mended, the file made writable), so the save then goes ahead.
    std::optional<Error> saveRefusal(const Error& readOnly);
    std::vector<ModelConfiguration> configurations() const { return {m_configuration}; }

    // The main context lives as long as the container; further contexts are the caller's.
    ModelContext& mainContext();
    std::unique_ptr<ModelContext> makeContext();

    // Transactions saved after the given token (all retained ones when absent), oldest first, optionally only
    // those whose author differs from `excludingAuthor`. A token older than the retained history fails with
    // PersistenceError::historyTokenExpired.
    Result<std::vector<HistoryTransaction>> fetchHistory(std::optional<qint64> afterToken,
                                                         const std::optional<QString>& excludingAuthor = {},
                                                         std::optional<qint64> limit = {});
    Result<qint64> currentHistoryToken();

    // Changes each time another connection (another process, or another container on the same file) commits.
    Result<qint64> dataVersion();

    Database& database() { return *m_database; }

    // Runs `work` holding the store's write lock, so no other process can change the data between what
    // `work` reads and what it saves; contexts saving inside it join the same transaction. Commits when
    // `work` succeeds, otherwise rolls everything back.
    Status performWithWriteLock(const std::function<Status()>& work);

    // Test hook, the one this layer keeps: consulted before every save of every context on this container; an
    // error fails that save. It belongs to one container (nothing global), and the service tests switch it on
    // and off around the single operation whose failed save they check.
    using SaveFailureHook = std::function<std::optional<Error>(const ModelContext&)>;
    void setSaveFailureHookForTesting(SaveFailureHook hook) { m_saveFailureHook = std::move(hook); }
    std::optional<Error> injectedSaveFailure(const ModelContext& context) const {
        return m_saveFailureHook ? m_saveFailureHook(context) : std::nullopt;
    }

    // How many transactions the history keeps at least, and for how long.
    static constexpr qint64 retainedHistoryCount = 1000;
    static constexpr double retainedHistorySeconds = 7 * 24 * 3600.0;

Q_SIGNALS:
    // A context of this container saved; emitted after the commit, in this process only.
    void didSave(varnik::ModelContext* context, const QString& author);
    // The store that was open for reading only is now open for writing, on a new connection: whatever
    // was kept of the old connection (its data version, hooks on it) is to be taken again.
    void reopenedForWriting();

private:
    friend class ModelContext;
    ModelContainer(ModelConfiguration configuration, std::unique_ptr<Database> database);
    void noteSaved(ModelContext* context);
    void reopenForWriting();
    // Inside performWithWriteLock, keeps a saved context's bookkeeping until the commit and returns true;
    // otherwise runs it at once and returns false.
    bool deferSettlement(ModelContext* context, std::function<void()> settle);
    int m_lockDepth = 0;
    std::vector<std::pair<ModelContext*, std::function<void()>>> m_pendingSettlements;

    ModelConfiguration m_configuration;
    std::optional<Error> m_readOnlyReason;
    std::optional<MigrationPlan> m_plan; // kept while the store is open for reading only
    std::unique_ptr<Database> m_database;
    std::unique_ptr<ModelContext> m_mainContext;
    SaveFailureHook m_saveFailureHook;
};

} // namespace varnik
