/*
 * Supplies the rows of the collection list: the shown name, the icon, the spoken text and the
 * number of entries, each worked out from the FiledCollection when a view asks.
 */
#include "views/collections/CollectionListModel.h"

#include "app/ShownText.h"
#include "components/IconTable.h"

namespace korvane {

QHash<int, QByteArray> CollectionListModel::roleNames() const
{
    auto names = RecordListModel<FiledCollection>::roleNames();
    names.insert(CountRole, QByteArrayLiteral("count"));
    return names;
}

bool CollectionListModel::sameContent(const FiledCollection& fresh, const FiledCollection& shown) const
{
    // Only what a row shows is compared, so an edited note, or one entry swapped for another,
    // leaves the row as the same content.
    return fresh.collection.name == shown.collection.name &&
           fresh.collection.symbolName == shown.collection.symbolName && fresh.entries.size() == shown.entries.size();
}

QVariant CollectionListModel::recordData(const FiledCollection& filed, int, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return ShownText::lineFrom(filed.collection.name);
    case Qt::AccessibleTextRole: {
        const QString count = filed.entries.size() == 1 ? tr("1 app") : tr("%1 apps").arg(filed.entries.size());
        // Both arguments go in with one arg() call, so a name that itself contains "%2" isn't
        // filled in again.
        return tr("%1, %2").arg(ShownText::lineFrom(filed.collection.name), count);
    }
    case Qt::DecorationRole:
        return iconForSymbol(filed.collection.symbolName);
    case CountRole:
        return static_cast<int>(filed.entries.size());
    default:
        return {};
    }
}

} // namespace korvane
