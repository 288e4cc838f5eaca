#pragma once

#include "models/PersistedModel.h"
#include "platform/PendingChanges.h"
#include "platform/Predicate.h"
#include "platform/RecordCoding.h"
#include "platform/SqliteConnection.h"
#include "platform/StoreError.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvane {

class ModelContext;
class Store;

namespace detail {
struct StoreState;
} // namespace detail

/// Told to the store's observers after a context saved: which models' rows changed.
struct SaveNotice
{
    const ModelContext* context = nullptr;
    std::vector<std::string> models;
};

/// A place to read and change records, with its own connection to the store. A context is used
/// from one thread at a time. Inserts, changes and deletes are kept until `save`, which writes them
/// all in one transaction; fetches read what the store holds, so unsaved changes are not seen.
///
/// Work that reads rows in order to change them does so inside a `WriteUnit`: the unit holds the
/// store's write lock from its first read to its commit, so no other connection writes between
/// what it read and what it saves. Inside a unit the context remembers the rows it reads, and an
/// update writes only the attributes the caller changed; outside one it keeps no copies, and an
/// update writes the whole record.
class ModelContext
{
public:
    explicit ModelContext(const Store& store);
    ~ModelContext();
    ModelContext(const ModelContext&) = delete;
    ModelContext& operator=(const ModelContext&) = delete;

    /// Takes a new record in: it gets its row's identity now and its row at the next save.
    template <PersistedModel M>
    void insert(M& record)
    {
        if (record.id.isPermanent()) {
            throw StoreError("A " + M::schema().info().name + " record is already in the store");
        }
        std::size_t entity = entityIndex<M>();
        record.id = allocateId(entity);
        pending<M>(entity).insert(record);
    }

    /// Makes room for that many more inserts of the model before the next save, so that a large
    /// import grows its pending list once.
    template <PersistedModel M>
    void reserveInserts(std::size_t count)
    {
        pending<M>(entityIndex<M>()).reserve(count);
    }

    /// Marks a changed record: at the next save, the attributes in which it differs from the row as
    /// the open write unit read it are written (all of them for a record it did not read).
    template <PersistedModel M>
    void update(const M& record)
    {
        requirePermanent<M>(record);
        std::size_t entity = entityIndex<M>();
        pending<M>(entity).update(record);
    }

    /// Deletes the record's row at the next save, with the records that cascade from it.
    template <PersistedModel M>
    void remove(const M& record)
    {
        requirePermanent<M>(record);
        std::size_t entity = entityIndex<M>();
        pending<M>(entity).remove(record.id);
    }

    template <PersistedModel M>
    std::vector<M> fetch(const FetchDescriptor& descriptor = {}) const
    {
        const std::size_t entity = entityIndex<M>();
        SqliteStatement statement = prepareFetch(entity, descriptor);
        detail::Pending<M>* changes = remembersReads<M>() ? &pending<M>(entity) : nullptr;
        std::vector<M> records;
        while (statement.step()) {
            records.push_back(RecordCoding::readRecord<M>(statement));
            if (changes) {
                changes->remember(records.back());
            }
        }
        return records;
    }

    template <PersistedModel M>
    std::int64_t fetchCount(const std::optional<Predicate>& predicate = std::nullopt) const
    {
        return count(entityIndex<M>(), predicate);
    }

    /// The stored record with this identity, if its row exists.
    template <PersistedModel M>
    std::optional<M> record(RecordId id) const
    {
        FetchDescriptor descriptor;
        descriptor.limit = 1;
        const std::size_t entity = entityIndex<M>();
        SqliteStatement statement = prepareFetch(entity, descriptor, id);
        if (!statement.step()) {
            return std::nullopt;
        }
        M record = RecordCoding::readRecord<M>(statement);
        if (remembersReads<M>()) {
            pending<M>(entity).remember(record);
        }
        return record;
    }

    bool hasChanges() const;

    /// A number that changes whenever another connection committed to the store since this one last
    /// asked (SQLite's data_version): how a reader learns of writes made elsewhere, another
    /// process's included, that no save notice of its own told. Throws StoreError.
    std::int64_t outsideWriteCount() const;

    /// Writes every pending change in one transaction, or inside the open write unit, which then
    /// commits them. On failure nothing of this save is written, the changes stay pending and
    /// StoreError tells why. The store's observers learn what changed once it is committed.
    void save();

    /// Forgets every pending change.
    void rollback();

    /// Reads `id`, lets `change` edit it and marks it changed; false when its row is gone.
    template <PersistedModel M, class Change>
    bool amend(RecordId id, Change&& change)
    {
        std::optional<M> stored = record<M>(id);
        if (!stored) {
            return false;
        }
        std::forward<Change>(change)(*stored);
        update(*stored);
        return true;
    }

    /// The connection, for statements the layer does not express (reads of aggregates).
    SqliteConnection& connection() { return *m_connection; }

private:
    friend class WriteUnit;

    /// Opens a write unit, or joins the one that is open.
    void beginWriteUnit();
    /// Leaves a unit; the outermost commits (or rolls back) and forgets the rows read in it. A unit
    /// left without commit forgets the pending changes, and a unit it joined then fails as a whole.
    void endWriteUnit(bool commit);
    void abandonUnit();
    /// Marks the open unit failed for `reason`, unless it failed already.
    void failUnit(const std::string& reason);

    template <PersistedModel M>
    bool remembersReads() const
    {
        return m_unitDepth > 0 && !M::schema().info().appendOnly;
    }

    template <PersistedModel M>
    std::size_t entityIndex() const
    {
        return indexOf(M::schema().info());
    }

    // Fetches remember what they read, so the bookkeeping changes in const reads too.
    template <PersistedModel M>
    detail::Pending<M>& pending(std::size_t entity) const
    {
        if (!m_pending[entity]) {
            m_pending[entity] = std::make_unique<detail::Pending<M>>();
        }
        return static_cast<detail::Pending<M>&>(*m_pending[entity]);
    }

    template <PersistedModel M>
    static void requirePermanent(const M& record)
    {
        if (!record.id.isPermanent()) {
            throw StoreError("A " + M::schema().info().name + " record was never inserted");
        }
    }

    std::size_t indexOf(const EntityInfo& entity) const;
    RecordId allocateId(std::size_t entity);
    SqliteStatement prepareFetch(std::size_t entity, const FetchDescriptor& descriptor,
                                 std::optional<RecordId> only = std::nullopt) const;
    std::int64_t count(std::size_t entity, const std::optional<Predicate>& predicate) const;
    void writeDeletes(std::vector<std::string>& changed);
    /// Writes the pending changes on the open transaction; the models whose rows changed are added.
    void writePending(std::vector<std::string>& changed);
    void forgetFetched();
    void notify(std::vector<std::string> changed) const;
    /// The connection's busy handler: waits for another connection's write unit (see BusyWaits).
    static int waitForLock(void* context, int count);

    struct KeyBlock
    {
        std::int64_t next = 0;
        std::int64_t end = 0;
        std::int64_t size = 16;
    };

    std::shared_ptr<detail::StoreState> m_store;
    std::unique_ptr<SqliteConnection> m_connection;
    std::chrono::milliseconds m_busyTimeout;
    mutable std::vector<std::unique_ptr<detail::PendingBase>> m_pending;
    std::vector<KeyBlock> m_keys;
    int m_unitDepth = 0;
    /// A save in the unit failed or a joined unit ended without commit: later saves of the unit
    /// refuse, and the outermost rolls back instead of committing.
    bool m_unitFailed = false;
    /// Why, as told by the unit's commit.
    std::string m_unitFailure;
    /// What the open unit's saves changed, told to the observers when it commits.
    std::vector<std::string> m_unitChanged;
};

} // namespace korvane
