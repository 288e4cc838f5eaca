#pragma once

#include <QStandardItemModel>

namespace korvane {

/// The storefronts in table order, one row each: the flag, a gap and the name, tagged with the code
/// (Qt::UserRole). Typing in a combo box or list that shows it finds a storefront by its name, which
/// the flag in front would otherwise keep from any match at the start of the text.
class StorefrontListModel : public QStandardItemModel
{
public:
    /// Qt::UserRole + 1: the storefront's name alone.
    static constexpr int NameRole = Qt::UserRole + 1;

    StorefrontListModel(const QString& gap, QObject* parent = nullptr);

    /// A search of the shown text matches the names first, then the shown text as it is.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;
};

} // namespace korvane
