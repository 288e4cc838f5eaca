#pragma once

#include "models/VersionEntry.h"

#include <QWidget>
#include <vector>

class QPushButton;

namespace korvane {

class FittedListView;
class VersionTimelineDelegate;
class VersionTimelineModel;

/// An app's releases as a vertical timeline, newest first as given: the first four, and with five
/// or more a link that shows all of them ("Show All 12 Versions") and collapses them again. Starts
/// collapsed.
class VersionTimelineView : public QWidget
{
    Q_OBJECT

public:
    /// Releases shown while collapsed.
    static constexpr std::size_t kCollapsedCount = 4;

    explicit VersionTimelineView(std::vector<VersionEntry> versions = {}, QWidget* parent = nullptr);

    /// Replaces the releases; whether the timeline is expanded stays as it was.
    void setVersions(std::vector<VersionEntry> versions);

    const std::vector<VersionEntry>& versions() const { return m_versions; }

    bool isExpanded() const { return m_expanded; }

    void setExpanded(bool expanded);

    FittedListView* list() const { return m_list; }

    VersionTimelineModel* model() const { return m_model; }

    /// Shown only for five releases or more.
    QPushButton* toggle() const { return m_toggle; }

private:
    void refresh();

    std::vector<VersionEntry> m_versions;
    bool m_expanded = false;
    VersionTimelineModel* m_model;
    VersionTimelineDelegate* m_delegate;
    FittedListView* m_list;
    QPushButton* m_toggle;
};

} // namespace korvane
