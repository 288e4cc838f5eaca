/*
 * Keeps the full list of releases and copies its leading part into the model each time the folding
 * base asks for records. A change to the releases shows only after a refresh.
 */
#include "components/VersionTimelineView.h"

#include "components/FittedListView.h"
#include "components/VersionTimelineDelegate.h"
#include "components/VersionTimelineModel.h"

#include <QPushButton>

namespace korvane {

VersionTimelineView::VersionTimelineView(std::vector<VersionEntry> versions, QWidget* parent)
    : FoldingListView(kCollapsedCount, false, 0, parent)
    , m_versions(std::move(versions))
    , m_model(new VersionTimelineModel(this))
    , m_delegate(new VersionTimelineDelegate(this))
{
    list()->setObjectName(QStringLiteral("versionTimeline"));
    list()->setAccessibleName(tr("Version history"));
    toggle()->setObjectName(QStringLiteral("versionTimelineToggle"));
    setUpList(m_model, m_delegate);
    // Called once the members and the list are set up: from the base constructor, virtual calls
    // would not yet reach this class's overrides.
    refresh();
}

void VersionTimelineView::setVersions(std::vector<VersionEntry> versions)
{
    m_versions = std::move(versions);
    refresh();
}

void VersionTimelineView::showRecords(std::size_t count, bool expanded)
{
    // Set before the records, so that rows measured as the model changes already use the new line
    // limit.
    m_delegate->setExpanded(expanded);
    // The count must not exceed the number of releases, or the range would run past the end.
    m_model->setRecords({m_versions.begin(), m_versions.begin() + static_cast<std::ptrdiff_t>(count)});
}

QString VersionTimelineView::toggleTitle(bool expanded) const
{
    return expanded ? tr("Show Less") : tr("Show All %1 Versions").arg(m_versions.size());
}

} // namespace korvane
