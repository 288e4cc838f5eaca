/*
 * Lays out a price tag and an overlapping purchase dot in one box, with overhang() as the one
 * measure that size(), dotRect() and paint() share.
 */
#include "components/PriceTagWithPurchases.h"

#include "components/PriceTag.h"
#include "components/PurchaseIndicatorDot.h"
#include "models/ITunesApp.h"

namespace korvane::PriceTagWithPurchases {

double overhang(double badgeSize)
{
    return 0.42 * badgeSize;
}

QSizeF size(const ITunesApp& app, double badgeSize)
{
    return PriceTag::size(app) + QSizeF(overhang(badgeSize), overhang(badgeSize));
}

QRectF bounds(QPointF origin, const ITunesApp& app, double badgeSize)
{
    return {origin, size(app, badgeSize)};
}

QRectF dotRect(QPointF origin, const ITunesApp& app, double badgeSize)
{
    if (!PurchaseIndicatorDot::presentation(monetizationModel(app))) {
        return {};
    }
    // The dot's trailing and top edges sit overhang() beyond the tag's corner.
    const double tagRight = origin.x() + PriceTag::size(app).width();
    // With a tag ending at 50 and a badge of 10, the overhang is 4.2 and the dot runs from 44.2 to
    // 54.2.
    return {tagRight + overhang(badgeSize) - badgeSize, origin.y(), badgeSize, badgeSize};
}

void paint(QPainter& painter, QPointF origin, const ITunesApp& app, double badgeSize, const QPalette& palette)
{
    // The tag moves down by the overhang, which leaves the dot's top at the origin.
    PriceTag::paint(painter, origin + QPointF(0, overhang(badgeSize)), app, palette);
    if (const QRectF dot = dotRect(origin, app, badgeSize); !dot.isEmpty()) {
        PurchaseIndicatorDot::paint(painter, dot, monetizationModel(app), palette);
    }
}

} // namespace korvane::PriceTagWithPurchases
