#pragma once

#include "models/PersistedModel.h"
#include "platform/RecordCoding.h"
#include "platform/SqliteConnection.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvane::detail {

/// A context's unsaved changes to one model, and what it last read of that model's rows.
class PendingBase
{
public:
    virtual ~PendingBase() = default;
    virtual bool empty() const = 0;
    virtual void clear() = 0;
    virtual void writeUpdates(SqliteConnection& connection, const std::string& sql) const = 0;
    virtual void writeInserts(SqliteConnection& connection, const std::string& sql) const = 0;
    /// After a save: the updated rows now hold what was written, so a later change of the same
    /// records is measured against that.
    virtual void takeSavedAsRead() = 0;
    virtual void forgetRead() = 0;

    const std::vector<std::int64_t>& deletes() const { return m_deletes; }

protected:
    std::vector<std::int64_t> m_deletes;
};

/// An update writes only the attributes in which the record differs from the row as this context
/// read it, so that two writers who change different attributes of one row keep each other's
/// changes. A record this context did not read is written whole.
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
        m_changed = {};
        m_updateAt = {};
        m_deletes = {};
    }

    void reserve(std::size_t inserts) { m_inserts.reserve(m_inserts.size() + inserts); }

    void insert(const M& record) { m_inserts.push_back(record); }

    /// Notes a row as it was read, for the updates that follow.
    void remember(const M& record)
    {
        if (!M::schema().info().appendOnly) {
            m_read.insert_or_assign(record.id.value, record);
        }
    }

    void forgetRead() override { m_read = {}; }

    void update(const M& record)
    {
        if (M* inserted = findInsert(record.id)) {
            *inserted = record;
            return;
        }
        RecordCoding::AttributeMask changed = changesOf(record);
        auto found = m_updateAt.find(record.id.value);
        if (found != m_updateAt.end()) {
            m_updates[found->second] = record;
            m_changed[found->second] = changed;
        } else if (changed != 0) {
            m_updateAt.emplace(record.id.value, m_updates.size());
            m_updates.push_back(record);
            m_changed.push_back(changed);
        }
    }

    void remove(RecordId id)
    {
        if (findInsert(id)) {
            m_dropped.insert(id.value);
            return;
        }
        if (auto it = m_updateAt.find(id.value); it != m_updateAt.end()) {
            const auto position = static_cast<std::ptrdiff_t>(it->second);
            m_updates.erase(m_updates.begin() + position);
            m_changed.erase(m_changed.begin() + position);
            m_updateAt.clear();
            for (std::size_t i = 0; i < m_updates.size(); ++i) {
                m_updateAt[m_updates[i].id.value] = i;
            }
        }
        m_read.erase(id.value);
        m_deletes.push_back(id.value);
    }

    void writeUpdates(SqliteConnection& connection, const std::string& sql) const override
    {
        if (m_updates.empty()) {
            return;
        }
        const RecordCoding::AttributeMask every = RecordCoding::everyAttribute(M::schema().attributes().size());
        std::unordered_map<RecordCoding::AttributeMask, SqliteStatement> statements;
        for (std::size_t i = 0; i < m_updates.size(); ++i) {
            const RecordCoding::AttributeMask changed = m_changed[i] & every;
            if (changed == 0) {
                continue;
            }
            auto found = statements.find(changed);
            if (found == statements.end()) {
                found =
                    statements.emplace(changed, connection.prepare(changed == every ? sql : partialUpdateSql(changed)))
                        .first;
            }
            SqliteStatement& statement = found->second;
            const int next = RecordCoding::bindAttributes(statement, m_updates[i], 1, changed);
            statement.bind(next, m_updates[i].id.value);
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

    void takeSavedAsRead() override
    {
        for (const M& record : m_updates) {
            remember(record);
        }
    }

private:
    RecordCoding::AttributeMask changesOf(const M& record) const
    {
        auto read = m_read.find(record.id.value);
        if (read == m_read.end()) {
            return RecordCoding::everyAttribute(M::schema().attributes().size());
        }
        return RecordCoding::changedAttributes(record, read->second);
    }

    static std::string partialUpdateSql(RecordCoding::AttributeMask changed)
    {
        const EntityInfo& entity = M::schema().info();
        std::string assignments;
        for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
            if (((changed >> i) & 1) != 0) {
                assignments += (assignments.empty() ? "" : ", ") + entity.attributes[i].column + " = ?";
            }
        }
        return "UPDATE " + entity.table + " SET " + assignments + " WHERE Z_PK = ?";
    }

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
    std::vector<RecordCoding::AttributeMask> m_changed;
    std::unordered_map<std::int64_t, std::size_t> m_updateAt;
    std::unordered_map<std::int64_t, M> m_read;
};

} // namespace korvane::detail
