#pragma once

#include <QAbstractListModel>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

/// The identity of a record: its `id()` (an app's track id) or its `id` field (a stored record's).
template <class Record>
auto recordIdentity(const Record& record)
{
    if constexpr (requires { record.id(); }) {
        return record.id();
    } else {
        return record.id;
    }
}

/// The list model of every screen that lists records (apps, watched apps, alerts, history,
/// collections, owned apps): a flat list of value records, identified by `recordIdentity`. A
/// subclass says what each role of a record reads with `recordData`, and which icon a row shows with
/// `rowArtworkUrl`.
///
/// Replacing the rows with the same ids in the same order announces only the rows that changed, so
/// a live query that re-reads after every save keeps the selection and the scroll position; any
/// other replacement resets the model.
template <class Record>
class RecordListModel : public QAbstractListModel
{
public:
    using Records = std::vector<Record>;
    using Id = decltype(recordIdentity(std::declval<const Record&>()));

    /// The roles the record lists share; a model's own roles start at FirstOwnRole.
    enum SharedRole
    {
        ArtworkRole = Qt::UserRole + 1, ///< QImage of the row's icon, absent until loaded (and for ever without one)
        IsHeaderRole,                   ///< bool: the row heads a section
        FirstOwnRole,
    };

    using QAbstractListModel::QAbstractListModel;

    QHash<int, QByteArray> roleNames() const override
    {
        auto names = QAbstractListModel::roleNames();
        names.insert(ArtworkRole, QByteArrayLiteral("artwork"));
        names.insert(IsHeaderRole, QByteArrayLiteral("isHeader"));
        return names;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_records.size());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // A heading is read, never chosen: neither the keyboard nor a screen reader's Toggle selects it.
        if (index.isValid() && data(index, IsHeaderRole).toBool()) {
            return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        }
        return QAbstractListModel::flags(index);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return {};
        }
        return recordData(m_records[static_cast<std::size_t>(index.row())], index.row(), role);
    }

    const Records& records() const { return m_records; }

    /// The record of a valid row.
    const Record& record(int row) const { return m_records.at(static_cast<std::size_t>(row)); }

    /// The first row holding the id.
    std::optional<int> rowOf(const Id& id) const
    {
        for (std::size_t row = 0; row < m_records.size(); ++row) {
            if (recordIdentity(m_records[row]) == id) {
                return static_cast<int>(row);
            }
        }
        return std::nullopt;
    }

    void setRecords(Records records)
    {
        if (!sameIds(records)) {
            beginResetModel();
            m_records = std::move(records);
            endResetModel();
            return;
        }
        // The rows from the first to the last that changed are announced together.
        std::optional<int> first;
        int last = 0;
        for (std::size_t row = 0; row < records.size(); ++row) {
            if (!sameContent(records[row], m_records[row])) {
                m_records[row] = std::move(records[row]);
                first = first.value_or(static_cast<int>(row));
                last = static_cast<int>(row);
            }
        }
        if (first) {
            emit dataChanged(index(*first), index(last));
        }
    }

protected:
    /// Whether a re-read record shows the same as the one in the row. By default every re-read row
    /// counts as changed, because a stored record's equality is its identity alone; a record whose
    /// equality covers its values says so here.
    virtual bool sameContent(const Record& fresh, const Record& shown) const
    {
        Q_UNUSED(fresh)
        Q_UNUSED(shown)
        return false;
    }

    /// The value of one role of a record shown at `row`.
    virtual QVariant recordData(const Record& record, int row, int role) const = 0;

    /// The address of the icon a record's row shows; none for a row without one, such as a header.
    virtual std::optional<std::string> rowArtworkUrl(const Record& record) const
    {
        Q_UNUSED(record)
        return std::nullopt;
    }

    /// Tells the views that the icon of every row showing the address has arrived.
    void artworkArrived(const std::string& url)
    {
        for (std::size_t row = 0; row < m_records.size(); ++row) {
            if (rowArtworkUrl(m_records[row]) == url) {
                const QModelIndex changed = index(static_cast<int>(row));
                emit dataChanged(changed, changed, {ArtworkRole});
            }
        }
    }

    /// Tells the views that the given roles of every row changed (after a change of state that the
    /// rows derive from, such as the owned marks).
    void announceAllRows(const QList<int>& roles)
    {
        if (!m_records.empty()) {
            emit dataChanged(index(0), index(static_cast<int>(m_records.size()) - 1), roles);
        }
    }

private:
    bool sameIds(const Records& records) const
    {
        if (records.size() != m_records.size()) {
            return false;
        }
        for (std::size_t row = 0; row < records.size(); ++row) {
            if (!(recordIdentity(records[row]) == recordIdentity(m_records[row]))) {
                return false;
            }
        }
        return true;
    }

    Records m_records;
};

} // namespace korvane
