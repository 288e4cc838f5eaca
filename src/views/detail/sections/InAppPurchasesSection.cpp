/*
 * Shows an app's in-app purchases under a title that depends on their kind, with a badge and a
 * price list that come and go as the page state changes. The constructor lays out the lasting
 * widgets, and refresh() runs then and after each change signal. It tears the badge and list down
 * when there are no purchases, and otherwise replaces just the one whose input has changed.
 */
#include "views/detail/sections/InAppPurchasesSection.h"

#include "components/InAppPurchaseList.h"
#include "components/MonetizationBadge.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QHBoxLayout>
#include <algorithm>

namespace korvane {

InAppPurchasesSection::InAppPurchasesSection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
    , m_header(new QHBoxLayout)
    , m_title(DetailText::headline(QString(), this))
    , m_failure(new SectionFailureNote(state, DetailTask::enrichment, tr("Couldn't load the in-app purchases."), this))
    , m_historyFailure(new SectionFailureNote(state, DetailTask::history,
                                              tr("Couldn't load the earlier prices of the in-app purchases."), this))
{
    m_title->setObjectName(QStringLiteral("purchasesTitle"));
    m_header->setSpacing(8);
    m_header->addWidget(m_title, 0, Qt::AlignBaseline);
    m_header->addStretch(1);
    layout()->addItem(m_header);
    layout()->addWidget(m_failure);
    layout()->addWidget(m_historyFailure);
    connect(&state, &AppDetailState::changed, this, &InAppPurchasesSection::refresh);
    refresh();
}

// The badge and the list take their values when made, so a change of either makes them anew.
void InAppPurchasesSection::refresh()
{
    const std::vector<InAppPurchase>& purchases = m_state.enrichment().inAppPurchases;
    // The enrichment note is asked just when the list is empty, so purchases in hand are shown
    // without it. An empty list without a failure hides the whole section.
    const bool failed = purchases.empty() && m_failure->follow();
    setVisible(!purchases.empty() || failed);
    if (purchases.empty()) {
        // Nothing of an earlier answer stands beside the failure.
        m_title->setText(tr("In-App Purchases"));
        delete m_badge;
        m_badge = nullptr;
        delete m_list;
        m_list = nullptr;
        m_shownPurchases.clear();
        m_historyFailure->clearFailure();
        return;
    }
    m_failure->clearFailure();
    m_historyFailure->follow();
    // all_of is true for an empty range, so the early return above keeps an empty list from being
    // titled "Subscriptions". Two subscriptions and one other item give "In-App Purchases".
    const bool allSubscriptions =
        std::all_of(purchases.begin(), purchases.end(), [](const InAppPurchase& item) { return item.isSubscription; });
    m_title->setText(allSubscriptions ? tr("Subscriptions") : tr("In-App Purchases"));

    const MonetizationModel model = m_state.monetizationModel();
    if (!m_badge || m_badge->model() != model) {
        delete m_badge;
        m_badge = new MonetizationBadge(model, std::nullopt, {}, false, false, {}, this);
        // Index 1 lies between the title and the stretch, so a new badge takes the old one's
        // place.
        m_header->insertWidget(1, m_badge, 0, Qt::AlignVCenter);
    }
    if (!m_list || m_shownPurchases != purchases || m_shownPrevious != m_state.previousPurchasePrices()) {
        // The next refresh compares with these copies, so a signal about other state leaves the
        // list widget alone.
        m_shownPurchases = purchases;
        m_shownPrevious = m_state.previousPurchasePrices();
        delete m_list;
        m_list = new InAppPurchaseList(m_shownPurchases, m_shownPrevious, this);
        layout()->addWidget(m_list);
    }
}

} // namespace korvane
