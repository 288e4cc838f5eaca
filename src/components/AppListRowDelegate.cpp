/*
 * Lays out and paints one app per list row and reports where its marks lie. listRowLayout computes
 * the positions for both jobs: paint draws from its result and layoutMarks hands out rectangles of
 * it, so both must pass the same badge flag and tag column width, or presses miss what is drawn.
 * Rank and icon are placed from the left, tag and stars from the right, and the name gets the room
 * between. One WidestOfRows yields the tag column's width, and a second, which reads the first,
 * yields the least row width.
 */
#include "components/AppListRowDelegate.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/AppListModel.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/OwnedBadge.h"
#include "components/PriceTagWithPurchases.h"
#include "components/RankChangeBadge.h"
#include "components/RatingStars.h"
#include "components/Theme.h"
#include "components/WidestOfRows.h"

#include <QPainter>
#include <QStringBuilder>

namespace korvane {

namespace {

constexpr double kPadX = 10;
constexpr double kPadY = 6;
// Goes into the size, dot, bounds and paint calls of the price tag alike; with differing values
// the dot's area would no longer lie on the drawn dot.
constexpr double kListPriceBadge = 13;

// Used for measuring, eliding and drawing the name. A font changed in just one of those places
// would clip the text or shift the marks after it.
QFont listNameFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::Medium);
}

QFont subtitleFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

QFont listRankFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::DemiBold);
}

} // namespace

QString AppListRowDelegate::subtitle(const ITunesApp& app)
{
    QStringList parts;
    // The seller wins whenever it is present; the artist is read only without one. The reference
    // binds to the record's own field, so no string is copied before the check.
    if (const auto& developer = app.sellerName ? app.sellerName : app.artistName) {
        parts.append(ShownText::from(*developer));
    }
    if (app.primaryGenreName) {
        parts.append(ShownText::lineFrom(*app.primaryGenreName));
    }
    // The separator appears only between two present parts: one part stands alone, and none gives
    // an empty string.
    return parts.join(QStringLiteral(" · "));
}

// The width is ignored because name and subtitle take one line each. With text 33 points high the
// icon decides: max(44, 33) + 2 * 6 = 56. The 2 between the lines must match the gap in
// listRowLayout, and rounding up keeps fractional font heights whole.
int AppListRowDelegate::itemHeight(int) const
{
    const double text = QFontMetricsF(listNameFont()).height() + 2 + QFontMetricsF(subtitleFont()).height();
    return static_cast<int>(std::ceil(std::max(kArtworkSize, text) + 2 * kPadY));
}

namespace {

/// Where a row's parts go.
struct ListRowLayout
{
    std::optional<QRectF> rank;
    // Set only beside a rank, and only when the badge has a width.
    std::optional<QRectF> change;
    QRectF artwork;
    QPointF tag;
    // Empty when the tag has no dot; layoutMarks then reports none.
    QRectF dot;
    // The stars' width over the full content height, which paint draws in; the next field is the
    // centred area reported as the rating mark.
    QRectF starsBand;
    QRectF stars;
    QRectF title;
    // Already shortened to its room, so that the marks can be placed from the text really drawn.
    QString titleText;
    std::optional<QRectF> editorsChoice;
    std::optional<QRectF> newBadge;
    std::optional<QRectF> owned;
    QRectF subtitle;
};

// The marks after the name, each 6 points from what it follows.
double titleMarksWidth(const AppItem& item, bool showsNew)
{
    // Must add up the same marks and gaps that listRowLayout places, since this sum is what the
    // name gives up. A mark missing here would push the last one into the stars.
    double marks = 0;
    marks += ItemPainting::hasEditorsChoice(*item.app) ? 6 + ItemPainting::editorsChoiceSide() : 0;
    marks += showsNew ? 6 + NewAppBadge::size().width() : 0;
    marks += item.isOwned ? 6 + OwnedBadge::kSide : 0;
    return marks;
}

// The rank column, the icon, a few letters of the name with its marks, the stars and the tags' column.
double listRowLeastWidth(const AppItem& item, bool showsNew, double tagColumn)
{
    using Row = AppListRowDelegate;
    // Without a rank the column and its gap both go, as in listRowLayout.
    const double rank = item.rank ? Row::kRankWidth + Row::kSpacing : 0;
    const double stars = RatingStars::size(*item.app).width();
    // Follows listRowLayout from left to right. The fixed parts come to 20 + 42 + 44 + 3 * 12 =
    // 142 points with a rank and 100 without; name room, marks, stars and tag column are added to
    // that.
    return 2 * kPadX + rank + Row::kArtworkSize + Row::kSpacing + ItemPainting::kLeastNameRoom +
           titleMarksWidth(item, showsNew) + Row::kSpacing + stars + Row::kSpacing + tagColumn;
}

ListRowLayout listRowLayout(const QRectF& row, const AppItem& item, bool showsNew, double tagColumn)
{
    using Row = AppListRowDelegate;
    const ITunesApp& app = *item.app;
    ListRowLayout layout;
    const QRectF content = row.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    double x = content.left();
    if (item.rank) {
        // The number over the movement, centred on each other, the pair against the column's trailing
        // edge: a badge wider than the column reaches into the padding, never into the icon.
        const QFontMetricsF metrics(listRankFont());
        const double numberWidth = metrics.horizontalAdvance(Formatters::plainInteger(*item.rank));
        const QSizeF badge = RankChangeBadge::size(item.change);
        // The 1 is the gap between number and badge; a number alone is centred by its own height.
        const double stackHeight = metrics.height() + (badge.height() > 0 ? 1 + badge.height() : 0);
        const double stackWidth = std::max(numberWidth, badge.width());
        // With x = 10, a number 10 wide and a badge 24 wide, the centre is 10 + 30 - 12 = 28: the
        // badge spans 16 to 40 and the number starts at 23. A badge 36 wide would span 4 to 40.
        const double centre = x + Row::kRankWidth - stackWidth / 2;
        const double top = content.center().y() - stackHeight / 2;
        layout.rank = QRectF(centre - numberWidth / 2, top, numberWidth + 1, metrics.height());
        if (badge.width() > 0) {
            layout.change = QRectF(QPointF(centre - badge.width() / 2, top + metrics.height() + 1), badge);
        }
        x += Row::kRankWidth + Row::kSpacing;
    }
    layout.artwork = QRectF(x, content.center().y() - Row::kArtworkSize / 2, Row::kArtworkSize, Row::kArtworkSize);
    x = layout.artwork.right() + Row::kSpacing;

    // Trailing parts first: the text block takes what is left.
    const QSizeF tag = PriceTagWithPurchases::size(app, kListPriceBadge);
    layout.tag = QPointF(content.right() - tag.width(), content.center().y() - tag.height() / 2);
    layout.dot = PriceTagWithPurchases::dotRect(layout.tag, app, kListPriceBadge);
    const QSizeF stars = RatingStars::size(app);
    // Measured from the shared column width, not from this row's own tag, so the stars of rows
    // with short and long prices end on the same line.
    const double starsLeft = content.right() - tagColumn - Row::kSpacing - stars.width();
    layout.starsBand = QRectF(starsLeft, content.top(), stars.width(), content.height());
    layout.stars = QRectF(QPointF(starsLeft, content.center().y() - stars.height() / 2), stars);

    const double textRight = starsLeft - Row::kSpacing;
    const QFontMetricsF nameMetrics(listNameFont());
    const QFontMetricsF captionMetrics(subtitleFont());
    const double blockHeight = nameMetrics.height() + 2 + captionMetrics.height();
    const double top = content.center().y() - blockHeight / 2;
    const bool editors = ItemPainting::hasEditorsChoice(app);
    const double marks = titleMarksWidth(item, showsNew);
    // The marks' width is taken off before shortening, so a long name loses letters and never its
    // marks. The lower bound of 0 covers a row too narrow for both.
    layout.titleText =
        ItemPainting::elided(ShownText::lineFrom(app.trackName), listNameFont(), std::max(0.0, textRight - x - marks));
    const double titleWidth = nameMetrics.horizontalAdvance(layout.titleText);
    layout.title = QRectF(x, top, titleWidth + 1, nameMetrics.height());
    // Starts at the measured end of the text, without the extra point of the title's rectangle, so
    // the marks follow a short name closely.
    double markX = x + titleWidth;
    const double lineCentre = top + nameMetrics.height() / 2;
    if (editors) {
        const double side = ItemPainting::editorsChoiceSide();
        layout.editorsChoice = QRectF(markX + 6, lineCentre - side / 2, side, side);
        markX += 6 + side;
    }
    if (showsNew) {
        const QSizeF size = NewAppBadge::size();
        layout.newBadge = QRectF(QPointF(markX + 6, lineCentre - size.height() / 2), size);
        markX += 6 + size.width();
    }
    if (item.isOwned) {
        layout.owned = QRectF(markX + 6, lineCentre - OwnedBadge::kSide / 2, OwnedBadge::kSide, OwnedBadge::kSide);
    }
    // The second line carries no marks and may run up to the stars' gap.
    layout.subtitle = QRectF(x, top + nameMetrics.height() + 2, std::max(0.0, textRight - x), captionMetrics.height());
    return layout;
}

} // namespace

AppListRowDelegate::AppListRowDelegate(QObject* parent)
    : AppItemDelegate(parent)
    , m_tags(new WidestOfRows(
          kPriceWidth,
          [](const QModelIndex& index) {
              // A row without an app counts as 0 and cannot widen the column, which starts at
              // kPriceWidth.
              const auto* app = index.data(AppListModel::AppRole).value<const ITunesApp*>();
              return app ? PriceTagWithPurchases::size(*app, kListPriceBadge).width() : 0.0;
          },
          this))
    , m_leastRows(new WidestOfRows(
          0,
          [this](const QModelIndex& index) {
              // A default option is enough here: only the item's data affects the width, not its
              // hover or focus look.
              const AppItem item = AppItem::from(index, QStyleOptionViewItem());
              return item.app ? listRowLeastWidth(item, newBadge().shows(*item.app), m_tags->width(index.model()))
                              : 0.0;
          },
          this))
{}

int AppListRowDelegate::leastRowWidth(const QAbstractItemModel* model) const
{
    return static_cast<int>(m_leastRows->width(model));
}

// The item must hold an app, because it is dereferenced at once.
std::vector<ItemMarkArea> AppListRowDelegate::layoutMarks(const QRectF& rect, const QModelIndex& index,
                                                          const AppItem& item) const
{
    using Mark = ItemMarkArea::Mark;
    const ListRowLayout layout = listRowLayout(rect, item, newBadge().shows(*item.app), m_tags->width(index.model()));
    std::vector<ItemMarkArea> areas;
    if (layout.change) {
        areas.push_back({Mark::rankChange, *layout.change});
    }
    areas.push_back({Mark::rating, layout.stars});
    if (!layout.dot.isEmpty()) {
        // The third value is the whole tag's bounds, so that a popover can hang below the tag and
        // not just below the dot.
        areas.push_back(
            {Mark::purchaseDot, layout.dot, PriceTagWithPurchases::bounds(layout.tag, *item.app, kListPriceBadge)});
    }
    if (layout.editorsChoice) {
        areas.push_back({Mark::editorsChoice, *layout.editorsChoice});
    }
    if (layout.newBadge) {
        areas.push_back({Mark::newApp, *layout.newBadge});
    }
    if (layout.owned) {
        areas.push_back({Mark::owned, *layout.owned});
    }
    return areas;
}

void AppListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppItem item = AppItem::from(index, option);
    if (!item.app) {
        // Leaves before save(), so the painter's state stack stays balanced.
        return;
    }
    const ITunesApp& app = *item.app;
    const QPalette& palette = option.palette;
    const QRectF row = QRectF(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (item.isHovering) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::withOpacity(Theme::quaternary(palette), 0.6));
        painter->drawRoundedRect(row, 8, 8);
    }
    if (KeyboardFocusMark::isShownOn(option)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        // A one-point pen is centred on its path; the half-point inset keeps the line inside the
        // row.
        painter->drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const ListRowLayout layout = listRowLayout(row, item, newBadge().shows(app), m_tags->width(index.model()));
    if (layout.rank) {
        painter->setFont(listRankFont());
        painter->setPen(Theme::secondary(palette));
        painter->drawText(*layout.rank, Qt::AlignHCenter | Qt::AlignVCenter, Formatters::plainInteger(*item.rank));
    }
    if (layout.change) {
        RankChangeBadge::paint(*painter, layout.change->topLeft(), layout.change->height(), item.change, palette);
    }
    AppArtwork::paint(*painter, layout.artwork, item.artwork ? &*item.artwork : nullptr, palette);
    PriceTagWithPurchases::paint(*painter, layout.tag, app, kListPriceBadge, palette);
    RatingStars::paint(*painter, layout.starsBand.topLeft(), layout.starsBand.height(), app, palette);

    painter->setFont(listNameFont());
    painter->setPen(Theme::primary(palette));
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter, layout.titleText);
    if (layout.editorsChoice) {
        ItemPainting::paintEditorsChoiceCorner(*painter, layout.editorsChoice->center(), palette);
    }
    if (layout.newBadge) {
        NewAppBadge::paint(*painter, layout.newBadge->topLeft(), palette);
    }
    if (layout.owned) {
        OwnedBadge::paint(*painter, *layout.owned, palette);
    }
    const QFont caption = subtitleFont();
    painter->setFont(caption);
    painter->setPen(Theme::secondary(palette));
    // Shortened only now, since no other part's position depends on the subtitle's drawn length.
    painter->drawText(layout.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                      ItemPainting::elided(subtitle(app), caption, layout.subtitle.width()));
    painter->restore();
    emit itemPainted(index.row());
}

} // namespace korvane
