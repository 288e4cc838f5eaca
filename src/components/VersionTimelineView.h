#pragma once

#include "components/FoldingListView.h"
#include "models/VersionEntry.h"

#include <vector>

namespace korvane {

class VersionTimelineDelegate;
class VersionTimelineModel;

/// An app's releases as a vertical timeline, newest first as given: the first four, and with five
/// or more a link that shows all of them ("Show All 12 Versions") and collapses them again. Starts
/// collapsed.
class VersionTimelineView : public FoldingListView
{
    Q_OBJECT

public:
    /// Releases shown while collapsed.
    static constexpr std::size_t kCollapsedCount = 4;

    explicit VersionTimelineView(std::vector<VersionEntry> versions = {}, QWidget* parent = nullptr);

    /// Replaces the releases; whether the timeline is expanded stays as it was.
    void setVersions(std::vector<VersionEntry> versions);

    const std::vector<VersionEntry>& versions() const { return m_versions; }

    VersionTimelineModel* model() const { return m_model; }

protected:
    std::size_t recordCount() const override { return m_versions.size(); }

    void showRecords(std::size_t count, bool expanded) override;
    QString toggleTitle(bool expanded) const override;

private:
    std::vector<VersionEntry> m_versions;
    VersionTimelineModel* m_model;
    VersionTimelineDelegate* m_delegate;
};

} // namespace korvane
