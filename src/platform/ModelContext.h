#pragma once

#include "models/PersistedModel.h"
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

namespace detail {

/// A context's unsaved changes to one model.
class PendingBase
{
public:
    virtual ~PendingBase() = default;
    virtual bool empty() const = 0;
    virtual void clear() = 0;
    virtual void writeUpdates(SqliteConnection& connection, const std::string& sql) const = 0;
    virtual void writeInserts(SqliteConnection& connection, const std::string& sql) const = 0;

    const std::vector<std::int64_t>& deletes() const { return m_deletes; }

protected:
    std::vector<std::int64_t> m_deletes;
};

template <PersistedModel M>
class Pending : public PendingBase
{
public:
    bool empty() const override
    {
        return m_inserts.size() == m_dropped.size() && m_updates.empty() && m_deletes.empty();
    }

    // Hands the storage back: after a large import the lists would otherwise keep their size.
    void clear() override
    {
        m_inserts = {};
        m_dropped = {};
        m_updates = {};
        m_updateAt = {};
        m_deletes = {};
    }

    void reserve(std::size_t inserts) { m_inserts.reserve(m_inserts.size() + inserts); }

    void insert(const M& record) { m_inserts.push_back(record); }

    void update(const M& record)
    {
        if (M* inserted = findInsert(record.id)) {
            *inserted = record;
            return;
        }
        auto [it, added] = m_updateAt.try_emplace(record.id.value, m_updates.size());
        if (added) {
            m_updates.push_back(record);
        } else {
            m_updates[it->second] = record;
        }
    }

    void remove(RecordId id)
    {
        if (findInsert(id)) {
            m_dropped.insert(id.value);
            return;
        }
        if (auto it = m_updateAt.find(id.value); it != m_updateAt.end()) {
            m_updates.erase(m_updates.begin() + static_cast<std::ptrdiff_t>(it->second));
            m_updateAt.clear();
            for (std::size_t i = 0; i < m_updates.size(); ++i) {
                m_updateAt[m_updates[i].id.value] = i;
            }
        }
        m_deletes.push_back(id.value);
    }

    void writeUpdates(SqliteConnection& connection, const std::string& sql) const override
    {
        if (m_updates.empty()) {
            return;
        }
        SqliteStatement statement = connection.prepare(sql);
        int count = static_cast<int>(M::schema().attributes().size());
        for (const M& record : m_updates) {
            RecordCoding::bindAttributes(statement, record, 1);
            statement.bind(count + 1, record.id.value);
            statement.run();
        }
    }

    void writeInserts(SqliteConnection& connection, const std::string& sql) const override
    {
        if (m_inserts.empty()) {
            return;
        }
        SqliteStatement statement = connection.prepare(sql);
        for (const M& record : m_inserts) {
            if (!m_dropped.empty() && m_dropped.contains(record.id.value)) {
                continue;
            }
            statement.bind(1, record.id.value);
            RecordCoding::bindAttributes(statement, record, 2);
            statement.run();
        }
    }

private:
    // A context hands out identities in rising order, so its inserts stay sorted by identity.
    M* findInsert(RecordId id)
    {
        auto it = std::lower_bound(m_inserts.begin(), m_inserts.end(), id,
                                   [](const M& record, RecordId key) { return record.id < key; });
        if (it == m_inserts.end() || it->id != id || m_dropped.contains(id.value)) {
            return nullptr;
        }
        return &*it;
    }

    std::vector<M> m_inserts;
    std::unordered_set<std::int64_t> m_dropped;
    std::vector<M> m_updates;
    std::unordered_map<std::int64_t, std::size_t> m_updateAt;
};

} // namespace detail

/// A place to read and change records, with its own connection to the store. A context is used
/// from one thread at a time. Inserts, changes and deletes are kept until `save`, which writes them
/// all in one transaction; fetches read what the store holds, so unsaved changes are not seen.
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

    /// Marks a changed record: its attributes are written at the next save.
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
        SqliteStatement statement = prepareFetch(entityIndex<M>(), descriptor);
        std::vector<M> records;
        while (statement.step()) {
            records.push_back(RecordCoding::readRecord<M>(statement));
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
        SqliteStatement statement = prepareFetch(entityIndex<M>(), descriptor, id);
        if (!statement.step()) {
            return std::nullopt;
        }
        return RecordCoding::readRecord<M>(statement);
    }

    bool hasChanges() const;

    /// Writes every pending change in one transaction. On failure nothing is written, the changes
    /// stay pending and StoreError tells why. Afterwards the store's observers learn what changed.
    void save();

    /// Forgets every pending change.
    void rollback();

    /// The connection, for statements the layer does not express (reads of aggregates).
    SqliteConnection& connection() { return *m_connection; }

private:
    template <PersistedModel M>
    std::size_t entityIndex() const
    {
        return indexOf(M::schema().info());
    }

    template <PersistedModel M>
    detail::Pending<M>& pending(std::size_t entity)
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
    std::vector<std::unique_ptr<detail::PendingBase>> m_pending;
    std::vector<KeyBlock> m_keys;
};

} // namespace korvane
