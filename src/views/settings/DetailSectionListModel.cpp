#include "views/settings/DetailSectionListModel.h"

#include <algorithm>

namespace korvane {

bool DetailSectionListModel::savesRequests(DetailSection section)
{
    return section == DetailSection::screenshots || section == DetailSection::featuredIn ||
           section == DetailSection::bundles || section == DetailSection::moreByDeveloper;
}

void DetailSectionListModel::setLayout(const DetailLayout& layout)
{
    if (layout == m_layout) {
        return;
    }
    beginResetModel();
    m_layout = layout;
    endResetModel();
}

void DetailSectionListModel::edit(DetailLayout layout)
{
    if (layout.order() != m_layout.order()) {
        reorder(std::move(layout));
    } else {
        m_layout = std::move(layout);
        if (rowCount() > 0) {
            emit dataChanged(index(0), index(rowCount() - 1));
        }
    }
    emit layoutEdited();
}

// Each row the list holds on to (its current row, its selection) follows its section to where it now
// stands, so that the keyboard goes on from the row it moved.
void DetailSectionListModel::reorder(DetailLayout layout)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList held = persistentIndexList();
    std::vector<DetailSection> sections;
    sections.reserve(static_cast<std::size_t>(held.size()));
    for (const QModelIndex& row : held) {
        sections.push_back(sectionAt(row.row()));
    }
    m_layout = std::move(layout);
    const auto& order = m_layout.order();
    QModelIndexList moved;
    moved.reserve(held.size());
    for (const DetailSection section : sections) {
        const auto found = std::find(order.begin(), order.end(), section);
        moved.append(found != order.end() ? index(static_cast<int>(found - order.begin())) : QModelIndex());
    }
    changePersistentIndexList(held, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DetailSectionListModel::setVisible(DetailSection section, bool visible)
{
    auto hidden = m_layout.hidden();
    if (visible) {
        hidden.erase(section);
    } else {
        hidden.insert(section);
    }
    edit(DetailLayout(m_layout.order(), std::move(hidden)));
}

void DetailSectionListModel::toggleHidden(DetailSection section)
{
    setVisible(section, m_layout.hidden().count(section) > 0);
}

void DetailSectionListModel::move(DetailSection section, int target)
{
    auto order = m_layout.order();
    const auto found = std::find(order.begin(), order.end(), section);
    if (found == order.end()) {
        return;
    }
    const int current = static_cast<int>(found - order.begin());
    const int clamped = std::clamp(target, 0, static_cast<int>(order.size()) - 1);
    if (current == clamped) {
        return;
    }
    order.erase(found);
    order.insert(order.begin() + clamped, section);
    edit(DetailLayout(std::move(order), m_layout.hidden()));
}

void DetailSectionListModel::showAll()
{
    edit(DetailLayout(m_layout.order(), {}));
}

void DetailSectionListModel::reset()
{
    edit(DetailLayout::defaultLayout());
}

int DetailSectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_layout.order().size());
}

QVariant DetailSectionListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const DetailSection section = sectionAt(index.row());
    const bool hidden = m_layout.hidden().count(section) > 0;
    const QString title = QString::fromUtf8(korvane::title(section));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return title;
    case Qt::CheckStateRole:
        return hidden ? Qt::Unchecked : Qt::Checked;
    case Qt::ToolTipRole:
        return (hidden ? tr("Show %1") : tr("Hide %1")).arg(title);
    case summaryRole:
    case Qt::AccessibleDescriptionRole:
        return QString::fromUtf8(summary(section));
    case symbolRole:
        return QString::fromUtf8(symbolName(section));
    case requestSavedRole:
        return hidden && savesRequests(section);
    default:
        return {};
    }
}

bool DetailSectionListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    setVisible(sectionAt(index.row()), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags DetailSectionListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

Qt::DropActions DetailSectionListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool DetailSectionListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                      const QModelIndex& destinationParent, int destinationChild)
{
    const int rows = rowCount();
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0 ||
        sourceRow + count > rows || destinationChild < 0 || destinationChild > rows ||
        (destinationChild >= sourceRow && destinationChild <= sourceRow + count)) {
        return false;
    }
    auto order = m_layout.order();
    std::vector<DetailSection> moved(order.begin() + sourceRow, order.begin() + sourceRow + count);
    order.erase(order.begin() + sourceRow, order.begin() + sourceRow + count);
    const int insertAt = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    order.insert(order.begin() + insertAt, moved.begin(), moved.end());
    beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild);
    m_layout = DetailLayout(std::move(order), m_layout.hidden());
    endMoveRows();
    emit layoutEdited();
    return true;
}

} // namespace korvane
