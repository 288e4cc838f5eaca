#pragma once

#include "models/AlertRecord.h"
#include "models/Date.h"
#include "models/PriceAlertEvent.h"

#include <QStyledItemDelegate>
#include <functional>

namespace korvane {

/// Paints the alerts page's rows: day headings, and an alert with its icon, kind symbol, title,
/// detail, time and unread dot.
class AlertRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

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

private:
    std::function<Date()> m_now = Date::now;
};

} // namespace korvane
