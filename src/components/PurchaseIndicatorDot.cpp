#include "components/PurchaseIndicatorDot.h"

#include "components/PurchaseDetailsPopover.h"

namespace korvane {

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
    case MonetizationModel::paidOnce:
    case MonetizationModel::free:
    case MonetizationModel::unknown:
        break;
    }
    return std::nullopt;
}

PurchaseIndicatorDot::PurchaseIndicatorDot(const ITunesApp& app, int size, PurchaseDetailsContext context,
                                           QWidget* parent)
    : CapsuleBadge(parent)
    , m_app(app)
    , m_model(monetizationModel(app))
    , m_context(std::move(context))
{
    const auto look = presentation(m_model);
    m_shown = look.has_value();
    Look dot;
    dot.circle = true;
    dot.diameter = size;
    dot.fill = Fill::filled;
    dot.ringed = true;
    dot.weight = QFont::Bold;
    if (look) {
        dot.tint = look->tint;
        setSymbol(look->symbol);
        setToolTip(tr("%1 — click for details").arg(look->help));
        setAccessibleName(look->help);
    }
    setLook(dot);
    setFixedSize(size, size);
    setVisible(m_shown);
    setInteractive(m_shown && m_context.isComplete());
    connect(this, &QAbstractButton::clicked, this,
            [this] { PurchaseDetailsPopover::toggle(m_popover, this, m_app, m_model, {}, m_context); });
}

} // namespace korvane
