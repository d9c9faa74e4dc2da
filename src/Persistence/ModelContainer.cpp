#include "Persistence/ModelContainer.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/StoreCommitBroadcast.h"
#include "Shared/Logging.h"

#include <QFile>
#include <QFileInfo>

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

Result<std::shared_ptr<ModelContainer>> ModelContainer::create(const ModelConfiguration& configuration,
                                                               const MigrationPlan& plan) {
    const bool inMemory = configuration.isStoredInMemoryOnly || configuration.url.isEmpty();
    const bool existed = !inMemory && QFileInfo::exists(configuration.url);
    auto database = Database::open(configuration.url,
                                   inMemory ? Database::Mode::memory : Database::Mode::readWriteCreate);
    if (!database)
        return database.error();
    Database& db = **database;
    if (!inMemory && !existed)
        QFile::setPermissions(configuration.url, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    VARNIK_TRY(migrateStore(db, plan));
    if (!inMemory) {
        // Readers never wait for a writer; the write-ahead log is set after any upgrade so a failed upgrade
        // leaves the file exactly as it was.
        auto mode = db.prepare("PRAGMA journal_mode = WAL");
        if (!mode)
            return mode.error();
        if (auto row = mode->step(); !row)
            return row.error();
        VARNIK_TRY(db.exec("PRAGMA synchronous = NORMAL"));
    }
    ModelConfiguration effective = configuration;
    effective.isStoredInMemoryOnly = inMemory;
    return std::shared_ptr<ModelContainer>(new ModelContainer(std::move(effective), std::move(*database)));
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
    while (true) {
        auto row = stmt->step();
        if (!row)
            return row.error();
        if (!*row)
            break;
        result.push_back({stmt->int64(0), stmt->text(1), stmt->real(2)});
    }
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
