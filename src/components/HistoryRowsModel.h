/*
 * Declares a table model that holds its own copy of the rows and the heading of the value column,
 * both set once at construction.
 */
#pragma once

#include "models/HistoryRow.h"

#include <QAbstractTableModel>
#include <vector>

namespace korvane {

/// The rows of a recorded history in three columns: date, value, change. Read-only.
class HistoryRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The enumerators are the column indexes 0, 1 and 2; columnCount() returns a literal 3, so a
    // new column must be added there and in both switches.
    enum Column
    {
        dateColumn,
        valueColumn,
        changeColumn,
    };

    HistoryRowsModel(std::vector<HistoryRow> rows, QString valueHeading, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<HistoryRow> m_rows;
    QString m_valueHeading;
};

} // namespace korvane
