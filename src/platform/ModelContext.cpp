#include "platform/ModelContext.h"

#include "platform/Store.h"
#include "platform/StoreState.h"

#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <utility>

namespace korvane {

namespace {

// Identities are handed out in blocks that grow up to this size, so a large import reserves its
// keys in a few short transactions.
constexpr std::int64_t kMaxKeyBlock = 65536;

void bindValue(SqliteStatement& statement, int index, const PredicateValue& value)
{
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, RecordId>) {
                statement.bind(index, v.value);
            } else {
                RecordCoding::bind(statement, index, v);
            }
        },
        value);
}

std::string orderBy(const EntityInfo& entity, const std::vector<SortKey>& keys)
{
    std::string sql = " ORDER BY ";
    for (const SortKey& key : keys) {
        const AttributeInfo* attribute = entity.attribute(key.attribute);
        if (!attribute) {
            throw StoreError("The model " + entity.name + " has no attribute " + key.attribute);
        }
        if (attribute->kind == AttributeKind::stringList || attribute->kind == AttributeKind::integerList) {
            throw StoreError("A list attribute cannot order a fetch: " + entity.name + "." + key.attribute);
        }
        sql += attribute->column + (key.ascending ? " ASC, " : " DESC, ");
    }
    // Ties keep the order in which the rows were first saved.
    return sql + "Z_PK ASC";
}

/// Statements that stand or fall together: begun at once, ended by `commit`, undone when left before.
class Transaction
{
public:
    /// A transaction of its own, holding the write lock.
    static Transaction immediate(SqliteConnection& connection)
    {
        return Transaction(connection, "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK");
    }

    /// A save inside an open write unit: undone alone when one of its statements fails, so that the
    /// unit's other work and its lock stay.
    static Transaction savepoint(SqliteConnection& connection)
    {
        return Transaction(connection, "SAVEPOINT korvane_save", "RELEASE korvane_save",
                           "ROLLBACK TO korvane_save; RELEASE korvane_save");
    }

    Transaction(Transaction&& other) noexcept
        : m_connection(other.m_connection)
        , m_end(other.m_end)
        , m_undo(other.m_undo)
        , m_done(std::exchange(other.m_done, true))
    {}

    Transaction& operator=(Transaction&&) = delete;

    ~Transaction()
    {
        if (!m_done) {
            try {
                m_connection.execute(m_undo);
            } catch (const StoreError&) {
                // The failed statement may already have ended the transaction.
            }
        }
    }

    void commit()
    {
        m_connection.execute(m_end);
        m_done = true;
    }

private:
    Transaction(SqliteConnection& connection, const char* begin, const char* end, const char* undo)
        : m_connection(connection)
        , m_end(end)
        , m_undo(undo)
    {
        m_connection.execute(begin);
    }

    SqliteConnection& m_connection;
    const char* m_end;
    const char* m_undo;
    bool m_done = false;
};

} // namespace

ModelContext::ModelContext(const Store& store)
    : m_store(store.state())
    , m_connection(std::make_unique<SqliteConnection>(m_store->file, SqliteConnection::Mode::readWrite))
    , m_busyTimeout(m_store->busyTimeout)
    , m_pending(m_store->entities.size())
    , m_keys(m_store->entities.size())
{
    m_connection->execute("PRAGMA synchronous = NORMAL");
    sqlite3_busy_handler(m_connection->handle(), &ModelContext::waitForLock, this);
}

int ModelContext::waitForLock(void* context, int count)
{
    auto* waiting = static_cast<ModelContext*>(context);
    return waiting->m_store->busyWaits.waitAgain(count, waiting->m_busyTimeout) ? 1 : 0;
}

ModelContext::~ModelContext() = default;

std::size_t ModelContext::indexOf(const EntityInfo& entity) const
{
    const auto& entities = m_store->entities;
    auto it = std::find(entities.begin(), entities.end(), &entity);
    if (it == entities.end()) {
        throw StoreError("The store was not opened over the model " + entity.name);
    }
    return static_cast<std::size_t>(it - entities.begin());
}

RecordId ModelContext::allocateId(std::size_t entity)
{
    KeyBlock& block = m_keys[entity];
    if (block.next == block.end) {
        const std::string& table = m_store->entities[entity]->table;
        // Inside a write unit the reservation is part of the unit's transaction.
        std::optional<Transaction> transaction;
        if (m_unitDepth == 0) {
            transaction.emplace(Transaction::immediate(*m_connection));
        }
        SqliteStatement current =
            m_connection->prepare(std::string("SELECT max(coalesce((SELECT Z_MAX FROM ") + detail::kKeysTable +
                                  " WHERE Z_TABLE = ?), 0), " + "coalesce((SELECT max(Z_PK) FROM " + table + "), 0))");
        current.bind(1, std::string_view(table));
        // Never below what this context handed out already, even when the reservation of an abandoned
        // unit went with it: a record still holding such an identity must not meet another's row.
        std::int64_t highest = std::max(current.step() ? current.columnInteger(0) : 0, block.next - 1);
        current.reset();
        SqliteStatement reserve = m_connection->prepare(std::string("INSERT OR REPLACE INTO ") + detail::kKeysTable +
                                                        " (Z_TABLE, Z_MAX) VALUES (?, ?)");
        reserve.bind(1, std::string_view(table));
        reserve.bind(2, highest + block.size);
        reserve.run();
        if (transaction) {
            transaction->commit();
        }
        block.next = highest + 1;
        block.end = highest + block.size + 1;
        block.size = std::min(block.size * 2, kMaxKeyBlock);
    }
    return RecordId{block.next++};
}

SqliteStatement ModelContext::prepareFetch(std::size_t entity, const FetchDescriptor& descriptor,
                                           std::optional<RecordId> only) const
{
    const EntityInfo& info = *m_store->entities[entity];
    std::vector<PredicateValue> bindings;
    std::string sql = m_store->statements[entity].select;
    if (only) {
        sql += " WHERE Z_PK = ?";
    } else if (descriptor.predicate) {
        sql += " WHERE " + descriptor.predicate->sql(info, bindings);
    }
    sql += orderBy(info, descriptor.sortBy);
    if (descriptor.limit) {
        sql += " LIMIT ?";
    }

    SqliteStatement statement = m_connection->prepare(sql);
    int index = 1;
    if (only) {
        statement.bind(index++, only->value);
    }
    for (const auto& value : bindings) {
        bindValue(statement, index++, value);
    }
    if (descriptor.limit) {
        statement.bind(index, std::max<std::int64_t>(*descriptor.limit, 0));
    }
    return statement;
}

std::int64_t ModelContext::count(std::size_t entity, const std::optional<Predicate>& predicate) const
{
    const EntityInfo& info = *m_store->entities[entity];
    std::vector<PredicateValue> bindings;
    std::string sql = "SELECT count(*) FROM " + info.table;
    if (predicate) {
        sql += " WHERE " + predicate->sql(info, bindings);
    }
    SqliteStatement statement = m_connection->prepare(sql);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        bindValue(statement, static_cast<int>(i + 1), bindings[i]);
    }
    return statement.step() ? statement.columnInteger(0) : 0;
}

bool ModelContext::hasChanges() const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [](const auto& pending) { return pending && !pending->empty(); });
}

std::int64_t ModelContext::outsideWriteCount() const
{
    SqliteStatement statement = m_connection->prepare("PRAGMA data_version");
    if (!statement.step()) {
        throw StoreError("The store's data version could not be read");
    }
    return statement.columnInteger(0);
}

void ModelContext::writeDeletes(std::vector<std::string>& changed)
{
    const auto& entities = m_store->entities;
    for (std::size_t parent = 0; parent < entities.size(); ++parent) {
        if (!m_pending[parent] || m_pending[parent]->deletes().empty()) {
            continue;
        }
        // Rows that point at a deleted row: gone with it under a cascade, else let go.
        for (std::size_t child = 0; child < entities.size(); ++child) {
            for (const AttributeInfo& attribute : entities[child]->attributes) {
                if (!attribute.relationship || attribute.relationship->target != entities[parent]->name) {
                    continue;
                }
                std::string sql = attribute.relationship->cascadeFromTarget
                                      ? "DELETE FROM " + entities[child]->table + " WHERE " + attribute.column + " = ?"
                                      : "UPDATE " + entities[child]->table + " SET " + attribute.column +
                                            " = NULL WHERE " + attribute.column + " = ?";
                SqliteStatement statement = m_connection->prepare(sql);
                for (std::int64_t id : m_pending[parent]->deletes()) {
                    statement.bind(1, id);
                    statement.run();
                }
                changed.push_back(entities[child]->name);
            }
        }
    }
}

void ModelContext::writePending(std::vector<std::string>& changed)
{
    const auto& entities = m_store->entities;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (!m_pending[i] || m_pending[i]->deletes().empty()) {
            continue;
        }
        SqliteStatement statement = m_connection->prepare(m_store->statements[i].remove);
        for (std::int64_t id : m_pending[i]->deletes()) {
            statement.bind(1, id);
            statement.run();
        }
    }
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (m_pending[i]) {
            m_pending[i]->writeUpdates(*m_connection, m_store->statements[i].update);
        }
    }
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (m_pending[i]) {
            m_pending[i]->writeInserts(*m_connection, m_store->statements[i].insert);
        }
    }
    // After the inserts, so an entry added to a collection deleted in the same save goes too.
    writeDeletes(changed);
}

void ModelContext::save()
{
    if (!hasChanges()) {
        return;
    }
    if (m_unitFailed) {
        // SQLite may have ended the unit's transaction with the failure: a save now would commit alone.
        throw StoreError(std::string("Could not save the changes: ") + m_unitFailure, m_unitFailure);
    }
    const auto& entities = m_store->entities;
    std::vector<std::string> changed;
    try {
        Transaction transaction =
            m_unitDepth > 0 ? Transaction::savepoint(*m_connection) : Transaction::immediate(*m_connection);
        writePending(changed);
        transaction.commit();
    } catch (const StoreError& failure) {
        if (m_unitDepth > 0) {
            failUnit(failure.reason());
        }
        throw StoreError(std::string("Could not save the changes: ") + failure.reason(), failure.reason());
    }
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (m_pending[i] && !m_pending[i]->empty()) {
            changed.push_back(entities[i]->name);
            // Later changes in the same unit are measured against what this save wrote.
            if (m_unitDepth > 0) {
                m_pending[i]->takeSavedAsRead();
            }
        }
    }
    rollback();
    if (m_unitDepth > 0) {
        m_unitChanged.insert(m_unitChanged.end(), changed.begin(), changed.end());
    } else {
        notify(std::move(changed));
    }
}

void ModelContext::beginWriteUnit()
{
    if (m_unitDepth == 0) {
        m_connection->execute("BEGIN IMMEDIATE");
    }
    ++m_unitDepth;
}

void ModelContext::endWriteUnit(bool commit)
{
    if (m_unitDepth == 0) {
        return;
    }
    if (!commit) {
        // What the unit changed is never saved later, by this unit or the next save.
        rollback();
        failUnit("a part of the changes could not be made");
    }
    if (--m_unitDepth > 0) {
        return;
    }
    forgetFetched();
    std::vector<std::string> changed = std::exchange(m_unitChanged, {});
    // A failed save or a unit left without commit, at any depth, has failed the whole unit.
    if (std::exchange(m_unitFailed, false)) {
        const std::string reason = std::exchange(m_unitFailure, {});
        // Changes left pending by a failed save go with the unit.
        rollback();
        abandonUnit();
        if (commit) {
            throw StoreError("Could not save the changes: " + reason, reason);
        }
        return;
    }
    try {
        m_connection->execute("COMMIT");
        notify(std::move(changed));
    } catch (const StoreError& failure) {
        rollback();
        abandonUnit();
        throw StoreError(std::string("Could not save the changes: ") + failure.reason(), failure.reason());
    }
}

void ModelContext::failUnit(const std::string& reason)
{
    // The first failure is the cause; what follows from it says less.
    if (m_unitDepth > 0 && !m_unitFailed) {
        m_unitFailed = true;
        m_unitFailure = reason;
    }
}

void ModelContext::abandonUnit()
{
    try {
        m_connection->execute("ROLLBACK");
    } catch (const StoreError&) {
        // A failed statement may already have ended the transaction.
    }
    // Keys reserved inside the unit went with it: the next insert reserves afresh, above them.
    for (KeyBlock& block : m_keys) {
        block.end = block.next;
    }
}

void ModelContext::rollback()
{
    for (auto& pending : m_pending) {
        if (pending) {
            pending->clear();
        }
    }
}

void ModelContext::forgetFetched()
{
    for (auto& pending : m_pending) {
        if (pending) {
            pending->forgetRead();
        }
    }
}

void ModelContext::notify(std::vector<std::string> changed) const
{
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    SaveNotice notice{this, std::move(changed)};
    std::vector<std::function<void(const SaveNotice&)>> observers;
    {
        std::lock_guard lock(m_store->mutex);
        for (const auto& [token, observer] : m_store->observers) {
            observers.push_back(observer);
        }
    }
    for (const auto& observer : observers) {
        observer(notice);
    }
}

} // namespace korvane
