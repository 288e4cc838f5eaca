/*
 * Builds a card for an app's version list and keeps it in step with the shared AppDetailState,
 * whose changed signal leads to refresh. That one method reads the state and picks one of three
 * looks: summary with timeline, failure note, or nothing at all. The constructor ends with a
 * refresh, so the child widgets must exist by then.
 */
#include "views/detail/sections/VersionHistorySection.h"

#include "components/VersionTimelineView.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QHBoxLayout>

namespace korvane {

VersionHistorySection::VersionHistorySection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
{
    auto* header = new QHBoxLayout;
    header->addWidget(DetailText::headline(tr("Version History"), this), 0, Qt::AlignBaseline);
    header->addStretch(1);
    m_summary = DetailText::label(QString(), Theme::TextStyle::caption, DetailText::Tone::secondary, this);
    m_summary->setObjectName(QStringLiteral("maintenanceSummary"));
    header->addWidget(m_summary, 0, Qt::AlignBaseline);
    m_timeline = new VersionTimelineView({}, this);
    m_failure = new SectionFailureNote(state, DetailTask::enrichment, tr("Couldn't load the version history."), this);
    layout()->addItem(header);
    layout()->addWidget(m_failure);
    layout()->addWidget(m_timeline);
    connect(&state, &AppDetailState::changed, this, &VersionHistorySection::refresh);
    refresh();
}

void VersionHistorySection::refresh()
{
    const std::vector<VersionEntry>& versions = m_state.enrichment().versions;
    // follow() is asked only while the list is empty; once versions exist, clearFailure() drops
    // the note instead.
    const bool failed = versions.empty() && m_failure->follow();
    setVisible(!versions.empty() || failed);
    m_summary->setVisible(!versions.empty());
    m_timeline->setVisible(!versions.empty());
    if (versions.empty()) {
        return;
    }
    m_failure->clearFailure();
    m_summary->setText(QString::fromStdString(m_state.maintenanceHealth().summary()));
    // A changed signal about other data leaves the timeline as it is.
    if (m_timeline->versions() != versions) {
        m_timeline->setVersions(versions);
    }
}

} // namespace korvane
