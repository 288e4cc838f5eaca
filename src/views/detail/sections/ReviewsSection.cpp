/*
 * Lists the recent reviews under a heading with a "See All" button, or shows a failure note when
 * there are none to list. refresh() follows the state's change signal and sets the visibility of
 * the section, the list and the note. A click on the button leaves the section as a
 * seeAllRequested signal, so opening the page is up to the receiver.
 */
#include "views/detail/sections/ReviewsSection.h"

#include "components/LinkButton.h"
#include "components/ReviewsListView.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QHBoxLayout>

namespace korvane {

ReviewsSection::ReviewsSection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
    , m_seeAll(new LinkButton(tr("See All"), this))
    , m_list(new ReviewsListView({}, false, this))
    , m_failure(new SectionFailureNote(state, DetailTask::enrichment, tr("Couldn't load the recent reviews."), this))
{
    auto* header = new QHBoxLayout;
    header->addWidget(DetailText::headline(tr("Recent Reviews"), this), 0, Qt::AlignBaseline);
    header->addStretch(1);
    m_seeAll->setObjectName(QStringLiteral("seeAllReviews"));
    // Stays off until the page of all reviews is there to open.
    m_seeAll->setEnabled(false);
    header->addWidget(m_seeAll, 0, Qt::AlignBaseline);
    layout()->addItem(header);
    layout()->addWidget(m_failure);
    layout()->addWidget(m_list);
    // The target is put together at the click, so it carries the app, country and platform the
    // state holds then, not those at construction.
    connect(m_seeAll, &QPushButton::clicked, this, [this] { emit seeAllRequested(seeAllTarget()); });
    connect(&state, &AppDetailState::changed, this, &ReviewsSection::refresh);
    refresh();
}

ReviewsSection::AllReviewsTarget ReviewsSection::seeAllTarget() const
{
    const ITunesApp& app = m_state.app();
    return {app.trackId, app.trackName, m_state.country(), m_state.platform()};
}

void ReviewsSection::setSeeAllEnabled(bool enabled)
{
    m_seeAll->setEnabled(enabled);
}

void ReviewsSection::refresh()
{
    const std::vector<AppReview>& reviews = m_state.enrichment().reviews;
    // Reviews at hand take precedence: follow() is asked when the list is empty, and otherwise any
    // earlier note is cleared.
    const bool failed = reviews.empty() && m_failure->follow();
    if (!reviews.empty()) {
        m_failure->clearFailure();
    }
    setVisible(!reviews.empty() || failed);
    m_list->setVisible(!reviews.empty());
    // The state signals other changes too, so an unchanged list is not set again.
    if (!reviews.empty() && reviews != m_list->reviews()) {
        m_list->setReviews(reviews);
    }
}

} // namespace korvane
