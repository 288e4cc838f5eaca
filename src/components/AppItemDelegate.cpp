#include "components/AppItemDelegate.h"

#include "components/AppListModel.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace korvane {

AppItem AppItem::from(const QModelIndex& index, const QStyleOptionViewItem& option)
{
    AppItem item;
    item.app = index.data(AppListModel::AppRole).value<const ITunesApp*>();
    if (const QVariant rank = index.data(AppListModel::RankRole); rank.isValid()) {
        item.rank = rank.toInt();
    }
    if (const QVariant change = index.data(AppListModel::ChangeRole); change.isValid()) {
        item.change = change.value<RankChange>();
    }
    item.isOwned = index.data(AppListModel::OwnedRole).toBool();
    if (const QVariant artwork = index.data(AppListModel::ArtworkRole); artwork.isValid()) {
        item.artwork = artwork.value<QImage>();
    }
    item.isHovering = option.state.testFlag(QStyle::State_MouseOver);
    return item;
}

AppItem AppItemDelegate::item(const QModelIndex& index, const QStyleOptionViewItem& option) const
{
    AppItem result = AppItem::from(index, option);
    if (m_hoverProgress && result.app) {
        // Tenths are enough for the eye and keep the cached faces few.
        result.hover = std::round(m_hoverProgress(result.app->trackId) * 10) / 10;
    } else {
        result.hover = result.isHovering ? 1 : 0;
    }
    return result;
}

QSize AppItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {m_itemWidth, itemHeight(m_itemWidth)};
}

double paintTwoLines(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font, const QColor& color)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    QString firstText = text;
    QString rest;
    if (first.isValid()) {
        first.setLineWidth(rect.width());
        firstText = text.mid(first.textStart(), first.textLength());
        rest = text.mid(first.textStart() + first.textLength());
    }
    layout.endLayout();
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const double line = metrics.lineSpacing();
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(firstText.trimmed(), Qt::ElideRight, rect.width()));
    if (!rest.isEmpty()) {
        painter.drawText(QRectF(rect.left(), rect.top() + line, rect.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(rest.trimmed(), Qt::ElideRight, rect.width()));
    }
    painter.restore();
    return 2 * line;
}

} // namespace korvane
