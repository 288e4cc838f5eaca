#pragma once

#include "components/RecordListModel.h"
#include "services/CollectionActions.h"

namespace korvane {

/// The list pane of the collections page: each collection's name and symbol, and how many apps it holds.
class CollectionListModel : public RecordListModel<FiledCollection>
{
    Q_OBJECT

public:
    enum Role
    {
        CountRole = FirstOwnRole, ///< int
    };

    using RecordListModel<FiledCollection>::RecordListModel;

    QHash<int, QByteArray> roleNames() const override;

protected:
    bool sameContent(const FiledCollection& fresh, const FiledCollection& shown) const override;
    QVariant recordData(const FiledCollection& filed, int row, int role) const override;
};

} // namespace korvane
