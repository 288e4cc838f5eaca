/*
 * Turns an app's monetization model into a capsule with a label, a symbol, a tint and an
 * explanation, and decides whether it shows at all and whether it can be clicked. All of this is
 * settled in the constructor. A click hands the stored app, model, purchases and context to the
 * purchase details popover.
 */
#include "components/MonetizationBadge.h"

#include "components/PurchaseDetailsPopover.h"

namespace korvane {

using Tint = ViewTints::Tint;

// Some models share their look and differ only in the explanation: paidOnce and free, and likewise
// subscriptionPresent, where a way to buy outright isn't known yet, and subscriptionOnly, where
// there is none.
MonetizationBadge::Presentation MonetizationBadge::presentation(MonetizationModel model)
{
    switch (model) {
    case MonetizationModel::paidOnce:
        return {tr("No in-app purchases"), QStringLiteral("checkmark.circle.fill"), Tint::green,
                tr("You pay once for the app and nothing else is sold inside it.")};
    case MonetizationModel::free:
        return {tr("No in-app purchases"), QStringLiteral("checkmark.circle.fill"), Tint::green,
                tr("Free, with nothing sold inside the app.")};
    case MonetizationModel::oneTimeOnly:
        return {tr("Buy once"), QStringLiteral("lock.open.fill"), Tint::green,
                tr("This app can be unlocked with a one-time purchase rather than a subscription.")};
    case MonetizationModel::extrasOnly:
        return {tr("Extras only"), QStringLiteral("cart"), Tint::secondary,
                tr("The purchases here look like consumables or tips — coin packs, passes, donations — rather than "
                   "a way to unlock the app. Apple doesn't publish which purchases are consumable, so this is read "
                   "from their names.")};
    case MonetizationModel::subscriptionPresent:
        return {tr("Has subscription"), QStringLiteral("arrow.triangle.2.circlepath"), Tint::purple,
                tr("This app sells an auto-renewing subscription. Whether anything can also be bought outright "
                   "isn't known yet.")};
    case MonetizationModel::hasPurchases:
        return {tr("In-app purchases"), QStringLiteral("cart"), Tint::secondary,
                tr("This app sells something inside. Korvane hasn't read what kind yet.")};
    case MonetizationModel::subscriptionOnly:
        return {tr("Has subscription"), QStringLiteral("arrow.triangle.2.circlepath"), Tint::purple,
                tr("Every purchase inside this app is a subscription. There's no advertised way to buy it outright.")};
    case MonetizationModel::subscriptionOrOneTime:
        return {tr("Buy once or subscribe"), QStringLiteral("lock.open"), Tint::teal,
                tr("This app sells both. You can subscribe, or pay once instead — see the prices below.")};
    case MonetizationModel::unknown:
        break;
    }
    // The label and symbol are empty because the constructor never shows an unknown model.
    return {QString(), QString(), Tint::secondary,
            tr("Korvane hasn't been able to read this app's in-app purchases for this storefront.")};
}

MonetizationBadge::MonetizationBadge(MonetizationModel model, std::optional<ITunesApp> app,
                                     std::vector<InAppPurchase> purchases, bool isInteractive, bool showsNothingSold,
                                     PurchaseDetailsContext context, QWidget* parent)
    : CapsuleBadge(parent)
    , m_model(model)
    , m_app(std::move(app))
    , m_purchases(std::move(purchases))
    , m_context(std::move(context))
{
    const bool nothingSold = model == MonetizationModel::paidOnce || model == MonetizationModel::free;
    // An unknown model stays hidden whatever the flag says. A free app without purchases shows its
    // badge only if `showsNothingSold` is true, while a model such as oneTimeOnly shows either
    // way.
    m_shown = model != MonetizationModel::unknown && (!nothingSold || showsNothingSold);
    const Presentation look = presentation(model);
    Look capsule;
    capsule.tint = look.tint;
    setLook(capsule);
    setText(look.label);
    setSymbol(look.symbol);
    setToolTip(look.explanation);
    setAccessibleName(look.label);
    setAccessibleDescription(look.explanation);
    setVisible(m_shown);
    if (!m_shown) {
        // Leaves the badge no room even if something makes it visible later.
        setFixedSize(0, 0);
    }
    // Asks the members, since the parameters `app` and `context` have been moved from. The app is
    // required because toggleDetails dereferences it.
    setInteractive(m_shown && isInteractive && m_app && m_context.isComplete());
    connect(this, &QAbstractButton::clicked, this, &MonetizationBadge::toggleDetails);
}

void MonetizationBadge::toggleDetails()
{
    // `m_app` must hold a value here; the constructor makes the badge interactive only when it
    // does.
    PurchaseDetailsPopover::toggle(m_popover, this, *m_app, m_model, m_purchases, m_context);
}

} // namespace korvane
