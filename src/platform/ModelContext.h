#pragma once

#include "models/PersistedModel.h"
#include "platform/PendingChanges.h"
#include "platform/Predicate.h"
#include "platform/RecordCoding.h"
#include "platform/SqliteConnection.h"
#include "platform/StoreError.h"

#include <algorithm>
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
/// A context remembers the rows it read, so that an update writes only the attributes the caller
/// changed and leaves the others to whoever else writes the row.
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
    /// this context last read it are written (all of them for a record it did not read).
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
        detail::Pending<M>* changes = M::schema().info().appendOnly ? nullptr : &pending<M>(entity);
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
        pending<M>(entity).remember(record);
        return record;
    }

    bool hasChanges() const;

    /// Writes every pending change in one transaction. On failure nothing is written, the changes
    /// stay pending and StoreError tells why. Afterwards the store's observers learn what changed.
    void save();

    /// Forgets every pending change.
    void rollback();

    /// Forgets the rows read so far; a record read before is then written whole when updated. A
    /// context that lives long calls it between pieces of work, so that its copies do not grow.
    void forgetFetched();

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
    void notify(std::vector<std::string> changed) const;

    struct KeyBlock
    {
        std::int64_t next = 0;
        std::int64_t end = 0;
        std::int64_t size = 16;
    };

    std::shared_ptr<detail::StoreState> m_store;
    std::unique_ptr<SqliteConnection> m_connection;
    mutable std::vector<std::unique_ptr<detail::PendingBase>> m_pending;
    std::vector<KeyBlock> m_keys;
};

} // namespace korvane
