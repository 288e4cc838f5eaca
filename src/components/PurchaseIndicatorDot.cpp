/*
 * Maps a monetization model to a symbol, tint and help text, and paints these as a small round
 * mark. Both toolTip() and paint() go through presentation(), so a model without a look gets
 * neither text nor drawing. The class keeps no state: the caller supplies painter, square and
 * palette for each call.
 */
#include "components/PurchaseIndicatorDot.h"

#include "components/Symbols.h"
#include "components/Theme.h"

#include <QPainter>

namespace korvane {

namespace {

constexpr double kDotRingWidth = 1.5;
constexpr double kSymbolShare = 0.52;

} // namespace

using Tint = ViewTints::Tint;

std::optional<PurchaseIndicatorDot::Presentation> PurchaseIndicatorDot::presentation(MonetizationModel model)
{
    switch (model) {
    case MonetizationModel::oneTimeOnly:
        return Presentation{QStringLiteral("lock.open.fill"), Tint::teal,
                            tr("Can be unlocked with a one-time purchase — no subscription")};
    case MonetizationModel::extrasOnly:
        return Presentation{QStringLiteral("cart.fill"), Tint::secondary,
                            tr("Sells extras — consumables or tips — rather than a way to unlock the app")};
    case MonetizationModel::subscriptionPresent:
        return Presentation{QStringLiteral("arrow.triangle.2.circlepath"), Tint::purple,
                            tr("Offers an auto-renewing subscription")};
    case MonetizationModel::hasPurchases:
        return Presentation{QStringLiteral("cart.fill"), Tint::secondary, tr("Offers in-app purchases")};
    case MonetizationModel::subscriptionOnly:
        return Presentation{QStringLiteral("arrow.triangle.2.circlepath"), Tint::purple,
                            tr("Subscription only — no advertised way to buy it outright")};
    case MonetizationModel::subscriptionOrOneTime:
        return Presentation{QStringLiteral("lock.open.fill"), Tint::teal,
                            tr("Sells a subscription, but can also be bought outright")};
    // These cases are named instead of using a default, so a compiler can warn when a new model is
    // not handled here.
    case MonetizationModel::paidOnce:
    case MonetizationModel::free:
    case MonetizationModel::unknown:
        break;
    }
    return std::nullopt;
}

QString PurchaseIndicatorDot::toolTip(MonetizationModel model)
{
    const auto look = presentation(model);
    // The help text is put into a translatable pattern, so a translation can move the "click for
    // details" part.
    return look ? tr("%1 — click for details").arg(look->help) : QString();
}

void PurchaseIndicatorDot::paint(QPainter& painter, const QRectF& square, MonetizationModel model,
                                 const QPalette& palette)
{
    const auto look = presentation(model);
    if (!look) {
        return;
    }
    // Antialiasing, pen and brush are all changed below; save and restore keep that from reaching
    // what the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shadow goes first and sits half a unit lower, so the dot covers all but a thin lower
    // edge of it.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.28f));
    painter.drawEllipse(square.translated(0, 0.5));
    painter.setBrush(ViewTints::gradient(look->tint, palette, square));
    painter.drawEllipse(square);
    // The symbol scales with the dot: a square 20 wide gives a glyph 10.4 wide, centred.
    const double side = kSymbolShare * square.width();
    QRectF glyph(0, 0, side, side);
    glyph.moveCenter(square.center());
    Symbols::paint(painter, look->symbol, glyph, Qt::white, Symbols::Weight::bold);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::windowBackground(palette), kDotRingWidth));
    // A pen draws half its width to each side of the path. Moving the path in by 0.75 keeps the
    // 1.5 wide ring inside the square.
    const double inset = kDotRingWidth / 2;
    painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

} // namespace korvane
