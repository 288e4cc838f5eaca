/*
 * Serves a fixed list of history rows to a table view, in the order the constructor received them.
 * The view asks for the counts first, then for each cell by role: text for all three columns, and
 * a colour and font of its own only for the change column. A missing change becomes a dash here,
 * set apart by a fainter colour and a heavier weight.
 */
#include "components/HistoryRowsModel.h"

#include "components/DateTimeText.h"
#include "components/ViewTints.h"

#include <QFont>
#include <QGuiApplication>

namespace korvane {

HistoryRowsModel::HistoryRowsModel(std::vector<HistoryRow> rows, QString valueHeading, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(std::move(rows))
    , m_valueHeading(std::move(valueHeading))
{}

int HistoryRowsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells in a table have no children, hence zero.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int HistoryRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant HistoryRowsModel::data(const QModelIndex& index, int role) const
{
    // Also rejects indexes out of range or from another model, which keeps the unchecked vector
    // access below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const HistoryRow& row = m_rows[static_cast<std::size_t>(index.row())];
    const bool isChange = index.column() == changeColumn;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case dateColumn:
            return abbreviatedDateTimeText(row.date);
        case valueColumn:
            return QString::fromStdString(row.value);
        // Only the change column is left here, since the check above limits columns to 0 through
        // 2.
        default:
            return row.change ? QString::fromStdString(*row.change) : tr("—");
        }
    }
    if (role == Qt::ForegroundRole && isChange) {
        const QPalette palette = QGuiApplication::palette();
        return row.change ? ViewTints::secondaryText(palette) : ViewTints::tertiaryText(palette);
    }
    // The dash's stroke is thinner than a pixel at the regular weight, so its faint colour comes out
    // fainter still: drawn heavier, it keeps the colour it is given.
    if (role == Qt::FontRole && isChange && !row.change) {
        // Starts from the application font so that only the weight differs.
        QFont heavier = QGuiApplication::font();
        heavier.setWeight(QFont::DemiBold);
        return heavier;
    }
    return {};
}

QVariant HistoryRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // Row headers and other roles, such as alignment, get the base class's answer.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case dateColumn:
        return tr("Date");
    case valueColumn:
        return m_valueHeading;
    case changeColumn:
        return tr("Change");
    default:
        return {};
    }
}

Qt::ItemFlags HistoryRowsModel::flags(const QModelIndex& index) const
{
    // Leaves out the selectable and editable flags, so cells are shown as enabled but cannot be
    // picked or changed.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

} // namespace korvane
