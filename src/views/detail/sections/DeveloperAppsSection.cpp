/*
 * Shows other apps by the developer of the page's app, or a failure note in their place. The
 * constructor builds the heading, the strip and the note once; showState then refills them from
 * m_state, first at the end of the constructor and again on AppDetailState::changed. seeAllTarget
 * decides both whether the link is visible and where it leads. The state and the context are held
 * by reference and have to outlive the widget.
 */
#include "views/detail/sections/DeveloperAppsSection.h"

#include "app/PageContext.h"
#include "app/ShownText.h"
#include "components/LinkButton.h"
#include "components/Theme.h"
#include "components/ToolTipText.h"
#include "models/DeveloperRef.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/DetailHeader.h"
#include "views/detail/sections/SectionFailureNote.h"
#include "views/developer/MoreByDeveloperSection.h"
#include "views/shell/PageNavigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

DeveloperAppsSection::DeveloperAppsSection(AppDetailState& state, const PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_context(context)
    , m_title(new QLabel(this))
    , m_seeAll(new LinkButton(tr("See All"), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout;
    m_title->setObjectName(QStringLiteral("developerAppsTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(Theme::TextStyle::body, QFont::DemiBold));
    // Ignored drops the label's own width from the layout, so a long developer name cannot widen
    // the page; the stretch of 1 gives the label the room that the link leaves.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading->addWidget(m_title, 1, Qt::AlignBaseline);
    m_seeAll->setObjectName(QStringLiteral("seeAllButton"));
    connect(m_seeAll, &QPushButton::clicked, this, [this] {
        // The target is worked out at the click, from the state as it is then; without one the
        // click does nothing.
        if (const auto target = seeAllTarget(m_state)) {
            openFromPage(*this, m_context.appState, *target);
        }
    });
    heading->addWidget(m_seeAll, 0, Qt::AlignBaseline);
    column->addLayout(heading);

    m_strip = new MoreByDeveloperSection(context.appState,
                                         AppContextMenu::storeActions(context.storeWorker, *this, &context.collections),
                                         context.images, this);
    column->addWidget(m_strip);
    m_failure =
        new SectionFailureNote(state, DetailTask::developer, tr("Couldn't load the developer's other apps."), this);
    column->addWidget(m_failure);

    connect(&m_state, &AppDetailState::changed, this, &DeveloperAppsSection::showState);
    // Runs last because showState uses the title, the link, the strip and the note, which must all
    // exist by then.
    showState();
}

QString DeveloperAppsSection::title(const AppDetailState& state)
{
    const auto name = DetailHeader::developerName(state.app());
    return tr("More by %1").arg(name ? ShownText::lineFrom(*name) : tr("This Developer"));
}

std::optional<DeveloperRef> DeveloperAppsSection::seeAllTarget(const AppDetailState& state)
{
    const auto name = DetailHeader::developerName(state.app());
    const auto& artistId = state.app().artistId;
    // The page needs both values: the id to find the developer and the name to show, so one alone
    // gives no target.
    if (!name || !artistId) {
        return std::nullopt;
    }
    return DeveloperRef{*artistId, *name};
}

void DeveloperAppsSection::showState()
{
    const QString text = title(m_state);
    m_title->setText(text);
    m_title->setToolTip(toolTipText(text));
    m_seeAll->setVisible(seeAllTarget(m_state).has_value());
    // Another storefront's list, kept while this one's is asked for, is not offered to act on under it.
    const bool ofPage = m_state.developerAppsStorefront() == RecordStorefront{m_state.country(), m_state.platform()};
    m_strip->setApps(ofPage ? m_state.developerApps() : std::vector<ITunesApp>{}, m_state.developerAppsStorefront());
    // The answer of follow() picks one of the two: true hides the strip, false shows it, even when
    // its list is empty.
    m_strip->setVisible(!m_failure->follow());
}

} // namespace korvane
