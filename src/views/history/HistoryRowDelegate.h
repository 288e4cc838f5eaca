#pragma once

#include <QStyledItemDelegate>

namespace korvane {

class WidestOfRows;

/// Paints the history page's rows: day headings, and a viewed app with its icon, name, developer and
/// storefront, the time it was viewed and its price tag, in a column as wide as the list's widest tag.
class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit HistoryRowDelegate(QObject* parent = nullptr);

    static constexpr int kRowHeight = 60;
    static constexpr int kHeaderHeight = 30;
    static constexpr int kSpacing = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The least width that shows every row's time and price tag whole beside a few letters of its name.
    int leastRowWidth(const QAbstractItemModel* model) const;

private:
    WidestOfRows* m_tags;
    WidestOfRows* m_leastRows;
};

} // namespace korvane
