#include "views/watchlist/WatchCardDelegate.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/IconTable.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/OwnedBadge.h"
#include "components/Theme.h"
#include "components/WidestOfRows.h"
#include "models/WatchlistDrops.h"
#include "views/watchlist/WatchlistModel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace korvane {

namespace {

const WatchRow& watchRowOf(const QModelIndex& index)
{
    return static_cast<const WatchlistModel*>(index.model())->record(index.row());
}

const char* platformSymbol(Platform platform)
{
    switch (platform) {
    case Platform::iphone:
        return "iphone";
    case Platform::ipad:
        return "ipad";
    case Platform::mac:
        break;
    }
    return "macbook";
}

// The price column is at least this wide.
constexpr double kWatchPriceWidth = 84;

QFont watchedPriceFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::DemiBold);
}

QFont addedPriceFont()
{
    QFont font = Theme::font(Theme::TextStyle::caption2);
    font.setStrikeOut(true);
    return font;
}

// Beside the struck-through price it was added at, the current one reads in the same format.
QString currentPriceText(const WatchedApp& app)
{
    return QString::fromStdString(WatchlistDrops::currentPriceText(app));
}

// The width of a card's prices: the current one, and the one it was added at when it dropped.
double cardPricesWidth(const WatchRow& row)
{
    if (row.kind == WatchRow::Kind::header) {
        return 0;
    }
    const WatchedApp& app = row.app;
    double width = QFontMetricsF(watchedPriceFont()).horizontalAdvance(currentPriceText(app));
    if (WatchlistDrops::isDropped(app)) {
        width = std::max(width, QFontMetricsF(addedPriceFont())
                                    .horizontalAdvance(QString::fromStdString(app.formatPrice(app.priceWhenAdded))));
    }
    return width;
}

QFont dropBadgeFont()
{
    return Theme::font(Theme::TextStyle::caption2, QFont::Bold);
}

// The drop badge's capsule is its text and 6 points either side.
double dropBadgeWidth(const WatchedApp& app)
{
    return QFontMetricsF(dropBadgeFont()).horizontalAdvance(WatchlistSections::dropBadge(app)) + 12;
}

QString statusText(const WatchedApp& app)
{
    if (app.isUnavailable) {
        return QApplication::translate("WatchlistPage", "No longer on this store");
    }
    QStringList parts;
    if (app.sellerName) {
        parts << ShownText::lineFrom(*app.sellerName);
    }
    parts << QString::fromStdString(app.alertSummary());
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace

WatchCardDelegate::WatchCardDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_prices(new WidestOfRows(
          kWatchPriceWidth, [](const QModelIndex& index) { return cardPricesWidth(watchRowOf(index)); }, this))
    , m_leastRows(new WidestOfRows(
          0,
          [this](const QModelIndex& index) {
              const WatchRow& row = watchRowOf(index);
              if (row.kind == WatchRow::Kind::header) {
                  return 0.0;
              }
              // Inset, icon, name, prices, the badge of a drop, then the menu button in its inset.
              const double badge = WatchlistDrops::isDropped(row.app) ? dropBadgeWidth(row.app) + 12 : 0;
              return 10 + 44 + 12 + ItemPainting::kLeastNameRoom + 12 + m_prices->width(index.model()) + badge + 10 +
                     kMenuSide + 10;
          },
          this))
{}

int WatchCardDelegate::leastRowWidth(const QAbstractItemModel* model) const
{
    return static_cast<int>(m_leastRows->width(model));
}

QSize WatchCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const bool header = index.data(WatchlistModel::IsHeaderRole).toBool();
    // The list stretches each card to its viewport; a card as wide as the list itself, scroll bar
    // included, would run under the scroll bar and make the list scroll sideways.
    return {0, (header ? kHeaderHeight : kCardHeight) + kSpacing};
}

QRect WatchCardDelegate::menuButtonRect(const QRect& rowRect)
{
    const int top = rowRect.top() + (kCardHeight - kMenuSide) / 2;
    return {rowRect.right() - 10 - kMenuSide, top, kMenuSide, kMenuSide};
}

void WatchCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect = QRectF(option.rect).adjusted(0, 0, 0, -kSpacing);
    if (index.data(WatchlistModel::IsHeaderRole).toBool()) {
        paintHeader(*painter, rect, index, option.palette);
    } else {
        paintCard(*painter, rect, index, option);
    }
    painter->restore();
}

void WatchCardDelegate::paintHeader(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                    const QPalette& palette) const
{
    const WatchRow& row = watchRowOf(index);
    const QColor color = row.section == QLatin1String("drop") ? Theme::green(palette) : Theme::secondary(palette);
    ItemPainting::paintSectionHeader(painter, rect.adjusted(2, 6, 0, 0), row.title, row.count, color, palette);
}

void WatchCardDelegate::paintCard(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                  const QStyleOptionViewItem& option) const
{
    const QPalette& palette = option.palette;
    const WatchedApp& app = watchRowOf(index).app;
    const bool dropped = WatchlistDrops::isDropped(app);

    QPainterPath card;
    card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(card, Theme::secondaryBackground(palette));
    if (dropped) {
        painter.setPen(QPen(Theme::withOpacity(Theme::green(palette), 0.35), 1));
        painter.drawPath(card);
    }
    if (KeyboardFocusMark::isShownOn(option)) {
        painter.setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter.drawPath(card);
    }

    const QRectF inner = rect.adjusted(10, 10, -10, -10);
    const QImage image = index.data(WatchlistModel::ArtworkRole).value<QImage>();
    const QRectF icon(inner.left(), inner.center().y() - 22, 44, 44);
    AppArtwork::paint(painter, icon, image.isNull() ? nullptr : &image, palette);

    // The menu button, then the badge and the price column from the trailing edge.
    const QRect menu = menuButtonRect(option.rect);
    iconForSymbol("ellipsis.circle").paint(&painter, menu.adjusted(2, 2, -2, -2));
    double trailing = menu.left() - 10;
    if (dropped) {
        const double height = QFontMetricsF(dropBadgeFont()).height();
        const double width = dropBadgeWidth(app);
        const QRectF capsule(trailing - width, inner.center().y() - height / 2 - 3, width, height + 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Theme::green(palette), 0.18));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setFont(dropBadgeFont());
        painter.setPen(Theme::green(palette));
        painter.drawText(capsule, Qt::AlignCenter, WatchlistSections::dropBadge(app));
        trailing = capsule.left() - 12;
    }
    const double pricesWidth = m_prices->width(index.model());
    const QRectF prices(trailing - pricesWidth, inner.top(), pricesWidth, inner.height());
    painter.setFont(watchedPriceFont());
    painter.setPen(dropped ? Theme::green(palette) : Theme::primary(palette));
    const QString current = currentPriceText(app);
    if (dropped) {
        painter.drawText(prices.adjusted(0, 0, 0, -prices.height() / 2), Qt::AlignRight | Qt::AlignBottom, current);
        painter.setFont(addedPriceFont());
        painter.setPen(Theme::tertiary(palette));
        painter.drawText(prices.adjusted(0, prices.height() / 2 + 1, 0, 0), Qt::AlignRight | Qt::AlignTop,
                         QString::fromStdString(app.formatPrice(app.priceWhenAdded)));
    } else {
        painter.drawText(prices, Qt::AlignRight | Qt::AlignVCenter, current);
    }

    // Name and status between the icon and the prices.
    const double left = icon.right() + 12;
    const double width = std::max(0.0, prices.left() - 12 - left);
    const QFont nameFont = Theme::font(Theme::TextStyle::callout, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    const QRectF nameLine(left, inner.center().y() - nameMetrics.height() - 1, width, nameMetrics.height());
    const bool owned = index.data(WatchlistModel::IsOwnedRole).toBool();
    const double ownedWidth = owned ? OwnedBadge::kSide + 5 : 0;
    const QString name = ItemPainting::elided(QString::fromStdString(app.name), nameFont, width - ownedWidth);
    painter.setFont(nameFont);
    painter.setPen(Theme::primary(palette));
    painter.drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (owned) {
        const double x = left + nameMetrics.horizontalAdvance(name) + 5;
        OwnedBadge::paint(
            painter, QRectF(x, nameLine.center().y() - OwnedBadge::kSide / 2, OwnedBadge::kSide, OwnedBadge::kSide),
            palette);
    }

    const QFont captionFont = Theme::font(Theme::TextStyle::caption, app.isUnavailable ? QFont::Medium : QFont::Normal);
    const QFontMetricsF captionMetrics(captionFont);
    const QRectF statusLine(left, inner.center().y() + 1, width, captionMetrics.height());
    const QRectF platformIcon(left, statusLine.center().y() - 5, 10, 10);
    iconForSymbol(platformSymbol(app.platform())).paint(&painter, platformIcon.toRect());
    QFont flagFont = captionFont;
    flagFont.setPointSizeF(9);
    const QString flag = QString::fromStdString(app.storefront().flag);
    painter.setFont(flagFont);
    painter.setPen(Theme::primary(palette));
    const QRectF flagRect(platformIcon.right() + 4, statusLine.top(), QFontMetricsF(flagFont).horizontalAdvance(flag),
                          statusLine.height());
    painter.drawText(flagRect, Qt::AlignLeft | Qt::AlignVCenter, flag);
    const QRectF statusRect = statusLine.adjusted(flagRect.right() + 4 - left, 0, 0, 0);
    painter.setFont(captionFont);
    painter.setPen(app.isUnavailable ? Theme::orange(palette) : Theme::secondary(palette));
    painter.drawText(statusRect, Qt::AlignLeft | Qt::AlignVCenter,
                     ItemPainting::elided(statusText(app), captionFont, statusRect.width()));
}

} // namespace korvane
