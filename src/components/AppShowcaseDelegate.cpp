#include "components/AppShowcaseDelegate.h"

#include "app/ImageLoader.h"
#include "components/AppArtwork.h"
#include "components/Formatters.h"
#include "components/OwnedBadge.h"
#include "components/RankChangeBadge.h"
#include "components/RatingStars.h"
#include "components/ShowcaseRowStates.h"
#include "components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {

constexpr double kShowcasePriceBadge = 15;
constexpr double kStripGap = 6;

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

void drawFitted(QPainter& painter, const QImage& image, const QRectF& frame)
{
    QSizeF size = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(frame.center());
    painter.drawImage(target, image);
}

} // namespace

AppShowcaseDelegate::AppShowcaseDelegate(ShowcaseRowStates& states, ImageLoader& loader, QObject* parent)
    : AppItemDelegate(parent)
    , m_states(states)
    , m_loader(loader)
{}

std::optional<QString> AppShowcaseDelegate::secondLine(const ITunesApp& app)
{
    if (app.tagline) {
        return QString::fromStdString(*app.tagline);
    }
    if (app.primaryGenreName) {
        return QString::fromStdString(*app.primaryGenreName);
    }
    return std::nullopt;
}

int AppShowcaseDelegate::itemHeight(int width) const
{
    const double previewWidth = std::max(0.0, width - 2 * kPadding);
    return static_cast<int>(std::ceil(2 * kPadding + kArtworkSize + 14 + previewWidth / kPreviewRatio));
}

void AppShowcaseDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppItem item = this->item(index, option);
    if (!item.app) {
        return;
    }
    m_states.rowShown(*item.app);
    const QPalette& palette = option.palette;
    painter->save();
    const QRectF frame = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    ItemPainting::paintCardFrame(*painter, frame, 16, 0.35 + 0.55 * item.hover, 0.10 * item.hover, palette);
    const QRectF content = frame.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    paintHeader(*painter, QRectF(content.topLeft(), QSizeF(content.width(), kArtworkSize)), item, palette);
    const QRectF box(content.left(), content.top() + kArtworkSize + 14, content.width(),
                     content.width() / kPreviewRatio);
    paintPreview(*painter, box, *item.app, palette);
    painter->restore();
    emit itemPainted(index.row());
}

void AppShowcaseDelegate::paintHeader(QPainter& painter, const QRectF& rect, const AppItem& item,
                                      const QPalette& palette) const
{
    const ITunesApp& app = *item.app;
    const QRectF artwork(rect.topLeft(), QSizeF(kArtworkSize, kArtworkSize));
    AppArtwork::paint(painter, artwork, item.artwork ? &*item.artwork : nullptr, palette);
    if (newBadge().shows(app)) {
        const QSizeF size = ItemPainting::newBadgeSize();
        ItemPainting::paintNewBadge(painter, QPointF(artwork.right() + 6 - size.width(), artwork.top() - 5), palette);
    }
    if (ItemPainting::hasEditorsChoice(app)) {
        const double half = ItemPainting::editorsChoiceSide() / 2;
        ItemPainting::paintEditorsChoiceCorner(
            painter, QPointF(artwork.right() + 4 - half, artwork.bottom() + 3 - half), palette);
    }
    const QSizeF tag = ItemPainting::priceTagSize(app, kShowcasePriceBadge);
    ItemPainting::paintPriceTag(painter, QPointF(rect.right() - tag.width(), rect.top()), app, kShowcasePriceBadge,
                                palette);

    double x = artwork.right() + 12;
    const double right = rect.right() - tag.width() - 8;
    const QFont name = showcaseNameFont();
    const QFontMetricsF nameMetrics(name);
    double y = rect.top();
    const double lineCentre = y + nameMetrics.height() / 2;
    if (item.rank) {
        const QFont font = showcaseRankFont();
        const QFontMetricsF metrics(font);
        const QString number = Formatters::plainInteger(*item.rank);
        painter.setFont(font);
        painter.setPen(Theme::secondary(palette));
        painter.drawText(
            QRectF(x, lineCentre - metrics.height() / 2, metrics.horizontalAdvance(number) + 1, metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, number);
        x += metrics.horizontalAdvance(number) + 6;
        const QSizeF badge = RankChangeBadge::size(item.change);
        if (badge.width() > 0) {
            RankChangeBadge::paint(painter, QPointF(x, lineCentre - badge.height() / 2), badge.height(), item.change,
                                   palette);
            x += badge.width() + 6;
        }
    }
    if (item.isOwned) {
        OwnedBadge::paint(painter, QRectF(x, lineCentre - OwnedBadge::kSide / 2, OwnedBadge::kSide, OwnedBadge::kSide),
                          palette);
        x += OwnedBadge::kSide + 5;
    }
    painter.setFont(name);
    painter.setPen(Theme::primary(palette));
    painter.drawText(
        QRectF(x, y, std::max(0.0, right - x), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(QString::fromStdString(app.trackName), Qt::ElideRight, std::max(0.0, right - x)));
    y += nameMetrics.height() + 2;
    const double textLeft = artwork.right() + 12;
    if (const auto line = secondLine(app)) {
        const QFont font = lineFont();
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(Theme::secondary(palette));
        painter.drawText(QRectF(textLeft, y, std::max(0.0, right - textLeft), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(*line, Qt::ElideRight, std::max(0.0, right - textLeft)));
        y += metrics.height() + 2;
    }
    const QSizeF stars = RatingStars::size(app.averageUserRating, app.userRatingCount);
    RatingStars::paint(painter, QPointF(textLeft, y + 2), stars.height(), app.averageUserRating, app.userRatingCount,
                       palette);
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
    painter.setClipPath(shape, Qt::IntersectClip);
    const ShowcasePreview preview = m_states.preview(app);
    switch (preview.kind) {
    case ShowcasePreview::Kind::landscape:
        if (auto image = m_loader.cachedImage(preview.urls.front())) {
            drawFitted(painter, *image, box);
        }
        break;
    case ShowcasePreview::Kind::portrait: {
        double x = box.left();
        for (const auto& url : preview.urls) {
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
            if (x > box.right()) {
                break;
            }
        }
        break;
    }
    case ShowcasePreview::Kind::none:
        painter.setFont(Theme::font(Theme::TextStyle::caption));
        painter.setPen(Theme::tertiary(palette));
        painter.drawText(box, Qt::AlignCenter, tr("No preview"));
        break;
    case ShowcasePreview::Kind::pending:
        break;
    }
    painter.setClipping(false);
    painter.setPen(QPen(Theme::withOpacity(Theme::separator(palette), 0.4), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
    painter.restore();
}

} // namespace korvane
