#pragma once

#include <QAbstractListModel>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

/// The list model of every screen that lists records (apps, watched apps, alerts, history,
/// collections, owned apps): a flat list of value records, identified by their `id()`. A subclass
/// says what each role of a record reads with `recordData`.
///
/// Replacing the rows with the same ids in the same order announces only the rows that changed, so
/// a live query that re-reads after every save keeps the selection and the scroll position; any
/// other replacement resets the model.
template <class Record>
class RecordListModel : public QAbstractListModel
{
public:
    using Records = std::vector<Record>;
    using Id = decltype(std::declval<const Record&>().id());

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_records.size());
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
            if (m_records[row].id() == id) {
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
        for (std::size_t row = 0; row < records.size(); ++row) {
            if (!(records[row] == m_records[row])) {
                m_records[row] = std::move(records[row]);
                const QModelIndex changed = index(static_cast<int>(row));
                emit dataChanged(changed, changed);
            }
        }
    }

protected:
    /// The value of one role of a record shown at `row`.
    virtual QVariant recordData(const Record& record, int row, int role) const = 0;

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
            if (!(records[row].id() == m_records[row].id())) {
                return false;
            }
        }
        return true;
    }

    Records m_records;
};

} // namespace korvane
