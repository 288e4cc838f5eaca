#include "views/developer/BundleSection.h"

#include "views/developer/BundleCard.h"

#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

BundleSection::BundleSection(AppState& appState, AppMenuActions actions, ImageLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
    , m_loader(loader)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
}

void BundleSection::setBundles(const std::vector<AppBundleInfo>& bundles,
                               const std::unordered_map<std::int64_t, ITunesApp>& members,
                               const std::set<std::int64_t>& ownedIds, std::int64_t currentAppId,
                               const std::string& country)
{
    std::vector<BundleCard*> cards;
    cards.reserve(bundles.size());
    for (const AppBundleInfo& bundle : bundles) {
        auto kept = std::find_if(m_cards.begin(), m_cards.end(),
                                 [&bundle](BundleCard* card) { return card && card->bundle() == bundle; });
        BundleCard* card = nullptr;
        if (kept != m_cards.end()) {
            card = *kept;
            *kept = nullptr;
        } else {
            card = new BundleCard(m_appState, m_actions, bundle, m_loader, this);
        }
        card->setContext({members, ownedIds, currentAppId, country});
        cards.push_back(card);
    }
    for (BundleCard* gone : m_cards) {
        delete gone;
    }
    for (BundleCard* card : cards) {
        m_column->removeWidget(card);
    }
    for (BundleCard* card : cards) {
        m_column->addWidget(card);
    }
    m_cards = std::move(cards);
}

} // namespace korvane
