#pragma once

#include "models/InAppPurchase.h"
#include "views/detail/sections/DetailSections.h"

#include <map>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace korvane {

class AppDetailState;
class InAppPurchaseList;
class MonetizationBadge;
class SectionFailureNote;

/// What the app sells inside itself, as the catalog listed it, under "Subscriptions" when everything
/// is one and "In-App Purchases" otherwise, beside the business-model badge. A price that changed
/// while the app was watched shows the earlier one. Draws nothing while the catalog listed none; says
/// so when the catalog could not be asked, and when the earlier prices could not be read.
class InAppPurchasesSection : public SectionCard
{
    Q_OBJECT

public:
    explicit InAppPurchasesSection(AppDetailState& state, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }

    MonetizationBadge* badge() const { return m_badge; }

    InAppPurchaseList* purchaseList() const { return m_list; }

    SectionFailureNote* failureNote() const { return m_failure; }

private:
    void refresh();

    AppDetailState& m_state;
    QHBoxLayout* m_header;
    QLabel* m_title;
    MonetizationBadge* m_badge = nullptr;
    InAppPurchaseList* m_list = nullptr;
    SectionFailureNote* m_failure;
    /// The recorded purchase prices could not be read: no price reads as unchanged.
    SectionFailureNote* m_historyFailure;
    std::vector<InAppPurchase> m_shownPurchases;
    std::map<std::string, double> m_shownPrevious;
};

} // namespace korvane
