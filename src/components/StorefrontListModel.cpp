/*
 * Fills a list model with one row per storefront, keeping the bare name in a role of its own
 * beside the shown text. Searches of the shown text look at that role too; other roles keep Qt's
 * behaviour.
 */
#include "components/StorefrontListModel.h"

#include "models/Storefront.h"

namespace korvane {

StorefrontListModel::StorefrontListModel(const QString& gap, QObject* parent)
    : QStandardItemModel(parent)
{
    for (const Storefront& storefront : Storefront::all()) {
        const QString name = QString::fromStdString(storefront.name);
        auto* item = new QStandardItem(QString::fromStdString(storefront.flag) + gap + name);
        item->setData(QString::fromStdString(storefront.code), Qt::UserRole);
        item->setData(name, NameRole);
        appendRow(item);
    }
}

QModelIndexList StorefrontListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                           Qt::MatchFlags flags) const
{
    if (role != Qt::DisplayRole) {
        return QStandardItemModel::match(start, role, value, hits, flags);
    }
    QModelIndexList found = QStandardItemModel::match(start, NameRole, value, hits, flags);
    for (const QModelIndex& index : QStandardItemModel::match(start, Qt::DisplayRole, value, hits, flags)) {
        // A negative `hits` asks for all matches. A row found by both searches is listed once, and
        // name matches keep their place in front.
        if ((hits < 0 || found.size() < hits) && !found.contains(index)) {
            found.push_back(index);
        }
    }
    return found;
}

} // namespace korvane
