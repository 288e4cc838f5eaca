/*
 * Measures and paints a price capsule; paint() takes its rectangle from size(), and both use
 * tagFont(), so the text fits the capsule measured for it.
 */
#include "components/PriceTag.h"

#include "components/Theme.h"
#include "models/ITunesApp.h"
#include "models/StorePrice.h"

#include <QFontMetricsF>
#include <QPainter>

namespace korvane::PriceTag {

namespace {

constexpr double kPriceTagPadX = 9.0;
constexpr double kPriceTagPadY = 4.0;

QFont tagFont()
{
    return Theme::font(Theme::TextStyle::caption, QFont::DemiBold);
}

} // namespace

bool isFree(const ITunesApp& app)
{
    return StorePrice::isFree(app.price, app.formattedPrice);
}

QSizeF size(const ITunesApp& app)
{
    const QFontMetricsF metrics(tagFont());
    // A text 30 wide and 16 high gives 30 + 18 = 48 by 16 + 8 = 24.
    return {metrics.horizontalAdvance(QString::fromStdString(app.priceText())) + 2 * kPriceTagPadX,
            metrics.height() + 2 * kPriceTagPadY};
}

void paint(QPainter& painter, QPointF origin, const ITunesApp& app, const QPalette& palette)
{
    const QRectF capsule(origin, size(app));
    const bool free = isFree(app);
    const QColor tint = free ? Theme::green(palette) : Theme::blue(palette);
    // The painter belongs to the caller, so the hint, pen, brush and font set here are put back at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(tint, free ? 0.16 : 0.14));
    // A radius of half the height rounds the ends into half circles.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(tagFont());
    painter.setPen(tint);
    painter.drawText(capsule, Qt::AlignCenter, QString::fromStdString(app.priceText()));
    painter.restore();
}

} // namespace korvane::PriceTag
