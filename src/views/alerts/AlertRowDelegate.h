#pragma once

#include "models/AlertRecord.h"
#include "models/Date.h"
#include "models/PriceAlertEvent.h"

#include <QStyledItemDelegate>
#include <functional>

namespace korvane {

class WidestOfRows;

/// Paints the alerts page's rows: day headings, and an alert with its icon, kind symbol, title,
/// detail (the prices it went from and to, always whole), time and unread dot.
class AlertRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit AlertRowDelegate(QObject* parent = nullptr);

    static constexpr int kRowHeight = 60;
    static constexpr int kHeaderHeight = 24;
    static constexpr int kSpacing = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The colour of a kind's symbol and unread border.
    static QColor kindColour(PriceAlertEvent::Kind kind, const QPalette& palette);

    /// When an alert came, as its row says it: "now", "yesterday", "3 days ago".
    QString dateText(const AlertRecord& record) const;

    void setClock(std::function<Date()> now) { m_now = std::move(now); }

    /// The least width that shows every alert's detail and time whole beside a few letters of its title.
    int leastRowWidth(const QAbstractItemModel* model) const;

private:
    std::function<Date()> m_now = Date::now;
    WidestOfRows* m_leastRows;
};

} // namespace korvane
