#pragma once

#include "views/detail/sections/DetailSections.h"

class QLabel;

namespace korvane {

class AppDetailState;
class SectionFailureNote;
class VersionTimelineView;

/// The catalog's past versions as a timeline under "Version History", with the one-line maintenance
/// verdict beside the title (whatever the maintenance-rating setting says). Draws nothing while the
/// catalog has given no versions, unless it could not be asked.
class VersionHistorySection : public SectionCard
{
    Q_OBJECT

public:
    explicit VersionHistorySection(AppDetailState& state, QWidget* parent = nullptr);

    QLabel* summaryLabel() const { return m_summary; }

    VersionTimelineView* timeline() const { return m_timeline; }

    SectionFailureNote* failureNote() const { return m_failure; }

private:
    void refresh();

    AppDetailState& m_state;
    QLabel* m_summary;
    VersionTimelineView* m_timeline;
    SectionFailureNote* m_failure;
};

} // namespace korvane
