#include "views/detail/sections/BundlesSection.h"

#include "app/PageContext.h"
#include "components/Theme.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/SectionFailureNote.h"
#include "views/developer/BundleSection.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

BundlesSection::BundlesSection(AppDetailState& state, const PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new QLabel(tr("Also Included In"), this);
    heading->setObjectName(QStringLiteral("bundlesTitle"));
    heading->setFont(Theme::font(Theme::TextStyle::body, QFont::DemiBold));
    column->addWidget(heading);
    m_failure = new SectionFailureNote(state, DetailTask::bundles, QString(), this);
    column->addWidget(m_failure);
    m_bundles = new BundleSection(context.appState,
                                  AppContextMenu::storeActions(context.storeWorker, *this, &context.collections),
                                  context.images, this);
    column->addWidget(m_bundles);
    connect(&m_state, &AppDetailState::changed, this, &BundlesSection::showState);
    showState();
}

void BundlesSection::showState()
{
    // With the cards drawn, what failed is the lookup of their apps.
    m_failure->setWhat(m_state.bundles().empty() ? tr("Couldn't load the bundles that include this app.")
                                                 : tr("Couldn't load the apps of these bundles."));
    // Another storefront's bundles, kept while this one's are asked for, are not offered under it.
    const bool ofPage = m_state.bundlesStorefront().country == m_state.country();
    m_bundles->setVisible(ofPage && !m_state.bundles().empty());
    // Unread owned apps mark none; the header tells that My Apps could not be read.
    m_bundles->setBundles(m_state.bundles(), m_state.bundleMembers(),
                          m_state.ownedTrackIds().value_or(std::set<std::int64_t>{}), m_state.app().trackId,
                          m_state.bundlesStorefront().country);
}

} // namespace korvane
