/*
 * Paints an app as a wide card, a header row above a large preview box, and reports where the
 * header's marks lie. One layout function computes the header's rectangles, and both painting and
 * mark reporting call it with the same inputs, so a mark's area matches its picture. Painting runs
 * from frame to header to preview; the preview's kind and its pictures' aspects come from the
 * shared row states, the pictures themselves from the image loader's cache. The row height is
 * computed separately from the same paddings and ratio, so a change to the vertical arrangement
 * has to be made in both places.
 */
#include "components/AppShowcaseDelegate.h"

#include "app/ImageLoader.h"
#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/Contrast.h"
#include "components/FocusRing.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/OwnedBadge.h"
#include "components/PriceTagWithPurchases.h"
#include "components/RankChangeBadge.h"
#include "components/RatingStars.h"
#include "components/ShowcaseRowStates.h"
#include "components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {

// Passed alike to the price tag's measuring, dot, bounds and painting calls; a different value in
// one of them would move the dot's area off the painted dot.
constexpr double kShowcasePriceBadge = 15;
constexpr double kStripGap = 6;

// Used for measuring in the layout and again for painting and eliding, so the name's rectangle
// fits the text drawn in it. The other two fonts below are shared in the same way.
QFont showcaseNameFont()
{
    return Theme::font(Theme::TextStyle::title3, QFont::DemiBold);
}

QFont lineFont()
{
    return Theme::font(Theme::TextStyle::subheadline);
}

QFont showcaseRankFont()
{
    return Theme::font(Theme::TextStyle::caption, QFont::Bold);
}

// Scales the image to the largest size that fits the frame undistorted and centres it. A 1000 by
// 1000 picture in a 320 by 200 frame is drawn 200 by 200, with 60 left free on either side where
// the ground shows through.
void drawFitted(QPainter& painter, const QImage& image, const QRectF& frame)
{
    QSizeF size = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(frame.center());
    painter.drawImage(target, image);
}

/// Where the header's parts go.
struct ShowcaseHeaderLayout
{
    QRectF artwork;
    std::optional<QRectF> newBadge;
    std::optional<QRectF> editorsChoice;
    QPointF tag;
    // Tested with isEmpty() rather than being optional: an empty rectangle means there is no dot
    // to report.
    QRectF dot;
    std::optional<QRectF> rank;
    // Set only together with a rank, since the movement is laid out inside the rank's branch.
    std::optional<QRectF> change;
    std::optional<QRectF> owned;
    QRectF name;
    std::optional<QRectF> secondLine;
    QPointF starsOrigin;
    QRectF stars;
};

// Expects item.app to be set. Works inwards from both ends: the price tag takes its width at the
// right, the rank, movement and owned mark push the name from the left, and the name gets what
// remains.
ShowcaseHeaderLayout showcaseHeaderLayout(const QRectF& rect, const AppItem& item, bool showsNew)
{
    using Row = AppShowcaseDelegate;
    const ITunesApp& app = *item.app;
    ShowcaseHeaderLayout layout;
    layout.artwork = QRectF(rect.topLeft(), QSizeF(Row::kArtworkSize, Row::kArtworkSize));
    const QRectF& artwork = layout.artwork;
    if (showsNew) {
        const QSizeF size = NewAppBadge::size();
        // Sticks out 6 past the artwork's right edge and 5 above its top; the text starts 12 from
        // the artwork, so 6 stay free between them.
        layout.newBadge = QRectF(QPointF(artwork.right() + 6 - size.width(), artwork.top() - 5), size);
    }
    if (ItemPainting::hasEditorsChoice(app)) {
        const double side = ItemPainting::editorsChoiceSide();
        QRectF mark(0, 0, side, side);
        // Subtracting half the side puts the mark's right edge 4 beyond the artwork and its bottom
        // edge 3 below it, whatever the mark's size.
        mark.moveCenter(QPointF(artwork.right() + 4 - side / 2, artwork.bottom() + 3 - side / 2));
        layout.editorsChoice = mark;
    }
    const QSizeF tag = PriceTagWithPurchases::size(app, kShowcasePriceBadge);
    layout.tag = QPointF(rect.right() - tag.width(), rect.top());
    layout.dot = PriceTagWithPurchases::dotRect(layout.tag, app, kShowcasePriceBadge);

    double x = artwork.right() + 12;
    const double right = rect.right() - tag.width() - 8;
    const QFontMetricsF nameMetrics(showcaseNameFont());
    double y = rect.top();
    // The rank, movement and owned mark differ in height, so they are centred on the middle of the
    // name's line instead of sharing a top.
    const double lineCentre = y + nameMetrics.height() / 2;
    if (item.rank) {
        const QFontMetricsF metrics(showcaseRankFont());
        const double width = metrics.horizontalAdvance(Formatters::plainInteger(*item.rank));
        layout.rank = QRectF(x, lineCentre - metrics.height() / 2, width + 1, metrics.height());
        // With x at 76 and a rank 14 wide, the next part starts at 96; a movement badge 20 wide
        // then moves x on to 122.
        x += width + 6;
        const QSizeF badge = RankChangeBadge::size(item.change);
        // A badge of no width is left out together with its gap, so the name moves up to the rank.
        if (badge.width() > 0) {
            layout.change = QRectF(QPointF(x, lineCentre - badge.height() / 2), badge);
            x += badge.width() + 6;
        }
    }
    if (item.isOwned) {
        layout.owned = QRectF(x, lineCentre - OwnedBadge::kSide / 2, OwnedBadge::kSide, OwnedBadge::kSide);
        x += OwnedBadge::kSide + 5;
    }
    // On a narrow row the marks can reach past the tag's left side; the width then stops at zero
    // instead of turning negative.
    layout.name = QRectF(x, y, std::max(0.0, right - x), nameMetrics.height());
    y += nameMetrics.height() + 2;
    // The lower lines start at the artwork again, not at x, because the marks take room on the
    // name's line only.
    const double textLeft = artwork.right() + 12;
    if (AppShowcaseDelegate::secondLine(app)) {
        const double height = QFontMetricsF(lineFont()).height();
        layout.secondLine = QRectF(textLeft, y, std::max(0.0, right - textLeft), height);
        y += height + 2;
    }
    const QSizeF stars = RatingStars::size(app);
    // Without a second line y has not advanced, so the stars move up to take its place.
    layout.starsOrigin = QPointF(textLeft, y + 2);
    layout.stars = QRectF(layout.starsOrigin, stars);
    return layout;
}

// The half pixel matches the inset of the card's frame in paint, which keeps the header's left
// edge in line with the preview's.
QRectF showcaseHeaderRect(const QRectF& itemRect)
{
    const QRectF content = itemRect.adjusted(0.5, 0.5, -0.5, -0.5)
                               .adjusted(AppShowcaseDelegate::kPadding, AppShowcaseDelegate::kPadding,
                                         -AppShowcaseDelegate::kPadding, -AppShowcaseDelegate::kPadding);
    return {content.topLeft(), QSizeF(content.width(), AppShowcaseDelegate::kArtworkSize)};
}

} // namespace

AppShowcaseDelegate::AppShowcaseDelegate(ShowcaseRowStates& states, ImageLoader& loader, QObject* parent)
    : AppItemDelegate(parent)
    , m_states(states)
    , m_loader(loader)
{}

std::optional<QString> AppShowcaseDelegate::secondLine(const ITunesApp& app)
{
    // A tagline that is present but empty still wins over the genre.
    if (app.tagline) {
        return ShownText::from(*app.tagline);
    }
    if (app.primaryGenreName) {
        return ShownText::lineFrom(*app.primaryGenreName);
    }
    return std::nullopt;
}

// Padding, artwork, a gap of 14, the preview and padding again, rounded up so the preview is not
// cut. A width of 348 leaves 320 for the preview, which is 200 high at the ratio of 1.6, giving 28
// + 64 + 14 + 200 = 306.
int AppShowcaseDelegate::itemHeight(int width) const
{
    const double previewWidth = std::max(0.0, width - 2 * kPadding);
    return static_cast<int>(std::ceil(2 * kPadding + kArtworkSize + 14 + previewWidth / kPreviewRatio));
}

std::optional<QString> AppShowcaseDelegate::previewText(ShowcasePreview::Kind kind)
{
    switch (kind) {
    case ShowcasePreview::Kind::none:
        return tr("No preview");
    case ShowcasePreview::Kind::failed:
        return tr("Preview couldn't be loaded");
    case ShowcasePreview::Kind::landscape:
    case ShowcasePreview::Kind::portrait:
    case ShowcasePreview::Kind::pending:
        break;
    }
    return std::nullopt;
}

void AppShowcaseDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppItem item = this->item(index, option);
    if (!item.app) {
        return;
    }
    // The row states hear of the row before paintPreview asks them for its preview.
    m_states.rowShown(*item.app);
    const QPalette& palette = option.palette;
    painter->save();
    const QRectF frame = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    ItemPainting::paintCardFrame(*painter, frame, 16, 0.35 + 0.55 * item.hover, 0.10 * item.hover, palette);
    if (KeyboardFocusMark::isShownOn(option)) {
        paintFocusRing(*painter, frame, 16, palette);
    }
    const QRectF content = frame.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    paintHeader(*painter, showcaseHeaderRect(QRectF(option.rect)), item, palette);
    // The 14 above the box is the same gap that itemHeight counts.
    const QRectF box(content.left(), content.top() + kArtworkSize + 14, content.width(),
                     content.width() / kPreviewRatio);
    paintPreview(*painter, box, *item.app, palette);
    painter->restore();
    // Sent only for rows that had an app to draw, and after the painter's state is restored.
    emit itemPainted(index.row());
}

std::vector<ItemMarkArea> AppShowcaseDelegate::layoutMarks(const QRectF& rect, const QModelIndex&,
                                                           const AppItem& item) const
{
    using Mark = ItemMarkArea::Mark;
    const ShowcaseHeaderLayout layout =
        showcaseHeaderLayout(showcaseHeaderRect(rect), item, newBadge().shows(*item.app));
    std::vector<ItemMarkArea> areas;
    if (layout.newBadge) {
        areas.push_back({Mark::newApp, *layout.newBadge});
    }
    if (layout.editorsChoice) {
        areas.push_back({Mark::editorsChoice, *layout.editorsChoice});
    }
    if (!layout.dot.isEmpty()) {
        // The dot carries the bounds of the whole price tag as a third value, beside its own small
        // area.
        areas.push_back(
            {Mark::purchaseDot, layout.dot, PriceTagWithPurchases::bounds(layout.tag, *item.app, kShowcasePriceBadge)});
    }
    if (layout.change) {
        areas.push_back({Mark::rankChange, *layout.change});
    }
    if (layout.owned) {
        areas.push_back({Mark::owned, *layout.owned});
    }
    areas.push_back({Mark::rating, layout.stars});
    return areas;
}

void AppShowcaseDelegate::paintHeader(QPainter& painter, const QRectF& rect, const AppItem& item,
                                      const QPalette& palette) const
{
    const ITunesApp& app = *item.app;
    const ShowcaseHeaderLayout layout = showcaseHeaderLayout(rect, item, newBadge().shows(app));
    // Painted before the badges, which overlap its corners and have to lie on top.
    AppArtwork::paint(painter, layout.artwork, item.artwork ? &*item.artwork : nullptr, palette);
    if (layout.newBadge) {
        NewAppBadge::paint(painter, layout.newBadge->topLeft(), palette);
    }
    if (layout.editorsChoice) {
        ItemPainting::paintEditorsChoiceCorner(painter, layout.editorsChoice->center(), palette);
    }
    PriceTagWithPurchases::paint(painter, layout.tag, app, kShowcasePriceBadge, palette);
    if (layout.rank) {
        painter.setFont(showcaseRankFont());
        painter.setPen(Theme::secondary(palette));
        // The rank can be dereferenced here because the layout sets its rectangle only when the
        // item has one; the second line below relies on the same rule.
        painter.drawText(*layout.rank, Qt::AlignLeft | Qt::AlignVCenter, Formatters::plainInteger(*item.rank));
    }
    if (layout.change) {
        RankChangeBadge::paint(painter, layout.change->topLeft(), layout.change->height(), item.change, palette);
    }
    if (layout.owned) {
        OwnedBadge::paint(painter, *layout.owned, palette);
    }
    const QFont name = showcaseNameFont();
    painter.setFont(name);
    painter.setPen(Theme::primary(palette));
    painter.drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter,
                     ItemPainting::elided(ShownText::lineFrom(app.trackName), name, layout.name.width()));
    if (layout.secondLine) {
        const QFont font = lineFont();
        painter.setFont(font);
        painter.setPen(Theme::secondary(palette));
        painter.drawText(*layout.secondLine, Qt::AlignLeft | Qt::AlignVCenter,
                         ItemPainting::elided(*secondLine(app), font, layout.secondLine->width()));
    }
    RatingStars::paint(painter, layout.starsOrigin, layout.stars.height(), app, palette);
}

void AppShowcaseDelegate::paintPreview(QPainter& painter, const QRectF& box, const ITunesApp& app,
                                       const QPalette& palette) const
{
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillPath(shape, Theme::quaternary(palette));
    // Intersecting keeps any clip the painter already had while rounding the pictures' corners.
    painter.setClipPath(shape, Qt::IntersectClip);
    const ShowcasePreview preview = m_states.preview(app);
    switch (preview.kind) {
    case ShowcasePreview::Kind::landscape:
        // A landscape preview must bring at least one address. A picture that is not in the cache
        // leaves just the box's fill.
        if (auto image = m_loader.cachedImage(preview.urls.front())) {
            drawFitted(painter, *image, box);
        }
        break;
    case ShowcasePreview::Kind::portrait: {
        double x = box.left();
        for (const auto& url : preview.urls) {
            // The width comes from the aspect in the row states, not from the image, so a picture
            // still missing keeps its place and the others do not shift.
            const QRectF frame(x, box.top(), m_states.aspect(app, url) * box.height(), box.height());
            if (auto image = m_loader.cachedImage(url)) {
                QPainterPath corner;
                corner.addRoundedRect(frame, 4, 4);
                painter.save();
                painter.setClipPath(corner, Qt::IntersectClip);
                drawFitted(painter, *image, frame);
                painter.restore();
            }
            x = frame.right() + kStripGap;
            // In a box 320 by 200 with pictures of aspect 0.5, frames start at 0, 106, 212 and
            // 318; the fourth shows as a sliver 2 wide, cut by the clip, and the next start at 424
            // ends the strip.
            if (x > box.right()) {
                break;
            }
        }
        break;
    }
    case ShowcasePreview::Kind::none:
    case ShowcasePreview::Kind::failed:
        painter.setFont(Theme::font(Theme::TextStyle::caption));
        // The box's faint fill over the card darkens (or lightens) the ground the text reads on.
        painter.setPen(Theme::readable(Theme::tertiary(palette), Theme::composed(Theme::quaternary(palette),
                                                                                 Theme::secondaryBackground(palette))));
        painter.drawText(box, Qt::AlignCenter, previewText(preview.kind).value_or(QString()));
        break;
    case ShowcasePreview::Kind::pending:
        break;
    }
    // The outline is drawn without the rounded clip, which would otherwise trim its outer edge;
    // the final restore brings back the caller's clip.
    painter.setClipping(false);
    painter.setPen(QPen(Theme::withOpacity(Theme::separator(palette), 0.4), 0.5));
    painter.setBrush(Qt::NoBrush);
    // A pen 0.5 wide on a line inset by 0.25 keeps the stroke just within the box.
    painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
    painter.restore();
}

} // namespace korvane
