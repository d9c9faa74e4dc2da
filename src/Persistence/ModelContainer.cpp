#include "Persistence/ModelContainer.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/SchemaHistory.h"
#include "Persistence/StoreCommitBroadcast.h"
#include "Persistence/StoreFiles.h"
#include "Persistence/TodoListIndexes.h"
#include "Shared/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/statvfs.h>

namespace varnik {

ModelContainer::ModelContainer(ModelConfiguration configuration, std::unique_ptr<Database> database)
    : m_configuration(std::move(configuration))
    , m_database(std::move(database)) {
    m_mainContext.reset(new ModelContext(this, nullptr));
    m_mainContext->setAutosaveEnabled(true);
}

ModelContainer::~ModelContainer() {
    // The main context goes first: its records must not outlive the connection they read from.
    m_mainContext.reset();
}

namespace {

// Below this much free space no writable open is tried: the engine would create the write-ahead log and its
// index (32 KiB) beside the store and fail to grow them, leaving half-made side files, and no save could be
// written anyway.
constexpr qint64 smallestRoomToWrite = 256 * 1024;

Status checkRoomToWrite(const QString& url) {
    struct statvfs info {};
    const QByteArray folder = QFile::encodeName(QFileInfo(url).absolutePath());
    if (::statvfs(folder.constData(), &info) != 0 || info.f_blocks == 0)
        return {}; // nothing known: the engine finds out
    const qint64 room = qint64(info.f_bavail) * qint64(info.f_frsize);
    if (room >= smallestRoomToWrite)
        return {};
    qCWarning(logPersistence).noquote()
        << QStringLiteral("The store is not opened for writing: %1 bytes free on its disk").arg(room);
    return PersistenceError::diskFull;
}

// Opens the store for writing, upgrading it first. A connection that the engine could only open for reading
// is refused before it reads anything, so no side file is created with the store's read-only mode.
Result<std::unique_ptr<Database>> openWritable(const QString& url, bool existed, const MigrationPlan& plan,
                                               int lockWait) {
    VARNIK_TRY(checkRoomToWrite(url));
    auto database = Database::open(url, Database::Mode::readWriteCreate);
    if (!database)
        return database.error();
    Database& db = **database;
    db.setLockWait(lockWait);
    if (db.isReadOnly())
        return PersistenceError::readOnly;
    if (!existed)
        QFile::setPermissions(url, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    VARNIK_TRY(migrateStore(db, plan));
    // Readers never wait for a writer; the write-ahead log is set after any upgrade so a failed upgrade
    // leaves the file exactly as it was. FULL syncs the log at every commit, so an acknowledged save
    // survives a power cut.
    {
        // Scoped: a statement still open would keep the index transaction below from committing.
        auto mode = db.prepare("PRAGMA journal_mode = WAL");
        if (!mode)
            return mode.error();
        if (auto row = mode->step(); !row)
            return row.error();
    }
    VARNIK_TRY(db.exec("PRAGMA synchronous = FULL"));
    TodoListIndexes::ensure(db);
    return database;
}

Status checkCurrentSchema(Database& db, const MigrationPlan& plan) {
    auto metadata = readStoreMetadata(db);
    if (!metadata)
        return metadata.error();
    if (metadata->userVersion > plan.currentVersion())
        return PersistenceError::newerVersion;
    if (metadata->userVersion < plan.currentVersion())
        return PersistenceError::readOnly; // an upgrade needs to write
    return {};
}

// Opens an existing store for reading only, so that its notes can still be read when it cannot be written.
// Nothing of it changes while it is open this way: no byte of the store, its write-ahead log or the log's
// index is written, and no side file is created or removed.
Result<std::unique_ptr<Database>> openReadable(const QString& url, const MigrationPlan& plan, int lockWait) {
    auto database = Database::open(url, Database::Mode::untouched);
    if (!database)
        return database.error();
    (*database)->setLockWait(lockWait);
    VARNIK_TRY(checkCurrentSchema(**database, plan));
    return database;
}

} // namespace

Result<std::shared_ptr<ModelContainer>> ModelContainer::create(const ModelConfiguration& configuration,
                                                               const MigrationPlan& plan) {
    ModelConfiguration effective = configuration;
    effective.isStoredInMemoryOnly = configuration.isStoredInMemoryOnly || configuration.url.isEmpty();
    if (effective.isStoredInMemoryOnly) {
        auto database = Database::open(configuration.url, Database::Mode::memory);
        if (!database)
            return database.error();
        VARNIK_TRY(migrateStore(**database, plan));
        TodoListIndexes::ensure(**database);
        return std::shared_ptr<ModelContainer>(
            new ModelContainer(std::move(effective), std::move(*database)));
    }

    const bool existed = QFileInfo::exists(configuration.url);
    auto writable = openWritable(configuration.url, existed, plan, configuration.lockWaitMilliseconds);
    if (writable)
        return std::shared_ptr<ModelContainer>(
            new ModelContainer(std::move(effective), std::move(*writable)));
    const Error reason = writable.error();
    if (!existed || !(reason.is(PersistenceError::readOnly) || reason.is(PersistenceError::diskFull) ||
                      reason.is(PersistenceError::unusableFiles)))
        return reason;
    auto readable = openReadable(configuration.url, plan, configuration.lockWaitMilliseconds);
    if (!readable)
        return reason;
    qCWarning(logPersistence).noquote()
        << QStringLiteral("Opened the store read-only: %1 (%2)").arg(reason.domain()).arg(reason.code());
    effective.allowsSave = false;
    std::shared_ptr<ModelContainer> container(new ModelContainer(std::move(effective), std::move(*readable)));
    container->m_readOnlyReason = reason;
    container->m_plan = plan;
    return container;
}

void ModelContainer::reopenForWriting() {
    // Never in the middle of locked work, nor from a worker using the connection beside this thread.
    if (!m_readOnlyReason || !m_plan || m_lockDepth > 0 || QThread::currentThread() != thread())
        return;
    auto writable = openWritable(m_configuration.url, true, *m_plan, m_database->lockWait());
    if (!writable)
        return;
    qCInfo(logPersistence).noquote() << QStringLiteral("Reopened the store for writing: %1 (%2) is gone")
                                            .arg(m_readOnlyReason->domain())
                                            .arg(m_readOnlyReason->code());
    (*writable)->setLockWait(m_database->lockWait());
    (*writable)->setLockWaitEnds(m_database->lockWaitEnds());
    m_database = std::move(*writable);
    m_configuration.allowsSave = true;
    m_readOnlyReason.reset();
    m_plan.reset();
    Q_EMIT reopenedForWriting();
}

std::optional<Error> ModelContainer::saveRefusal(const Error& readOnly) {
    if (!m_configuration.allowsSave)
        reopenForWriting();
    if (m_configuration.allowsSave)
        return std::nullopt;
    if (m_readOnlyReason && (m_readOnlyReason->is(PersistenceError::diskFull) ||
                             m_readOnlyReason->is(PersistenceError::unusableFiles)))
        return *m_readOnlyReason;
    return readOnly;
}

ModelContext& ModelContainer::mainContext() {
    return *m_mainContext;
}

std::unique_ptr<ModelContext> ModelContainer::makeContext() {
    return std::unique_ptr<ModelContext>(new ModelContext(this, shared_from_this()));
}

void ModelContainer::noteSaved(ModelContext* context) {
    Q_EMIT didSave(context, context->author());
    if (!m_configuration.isStoredInMemoryOnly)
        StoreCommitBroadcast::instance().announce(m_configuration.url, this);
}

Result<std::vector<HistoryTransaction>>
ModelContainer::fetchHistory(std::optional<qint64> afterToken, const std::optional<QString>& excludingAuthor,
                             std::optional<qint64> limit) {
    if (afterToken) {
        auto purged = m_database->queryInt("SELECT purged_through FROM history_state WHERE id = 1");
        if (!purged)
            return purged.error();
        if (*afterToken < *purged)
            return PersistenceError::historyTokenExpired;
    }
    auto stmt = m_database->prepare("SELECT token, author, timestamp FROM history WHERE token > ? AND "
                                    "(? IS NULL OR author != ?) ORDER BY token ASC LIMIT ?");
    if (!stmt)
        return stmt.error();
    stmt->bind(1, afterToken.value_or(0));
    stmt->bind(2, excludingAuthor);
    stmt->bind(3, excludingAuthor);
    stmt->bind(4, limit.value_or(-1));
    std::vector<HistoryTransaction> result;
    VARNIK_TRY(stmt->forEachRow([&result](const Statement& row) {
        result.push_back({row.int64(0), row.text(1), row.real(2)});
    }));
    return result;
}

Result<qint64> ModelContainer::currentHistoryToken() {
    return m_database->queryInt(
        "SELECT coalesce(max(token), (SELECT purged_through FROM history_state)) FROM history");
}

bool ModelContainer::deferSettlement(ModelContext* context, std::function<void()> settle) {
    if (m_lockDepth == 0) {
        settle();
        return false;
    }
    m_pendingSettlements.emplace_back(context, std::move(settle));
    return true;
}

Status ModelContainer::performWithWriteLock(const std::function<Status()>& work) {
    auto transaction = Transaction::begin(*m_database, Transaction::Kind::immediate);
    if (!transaction)
        return transaction.error();
    ++m_lockDepth;
    Status status = work();
    --m_lockDepth;
    if (status.ok())
        status = (*transaction)->commit();
    std::vector<std::pair<ModelContext*, std::function<void()>>> settlements;
    settlements.swap(m_pendingSettlements);
    if (!status.ok()) {
        transaction->reset(); // rolls back; the contexts keep their changes as unsaved
        for (auto& [context, settle] : settlements)
            context->m_settlePending = false;
        return status;
    }
    for (auto& [context, settle] : settlements)
        settle();
    return {};
}

Result<qint64> ModelContainer::dataVersion() {
    return m_database->queryInt("PRAGMA data_version");
}

} // namespace varnik
