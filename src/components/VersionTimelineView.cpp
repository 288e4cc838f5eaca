#include "components/VersionTimelineView.h"

#include "components/FittedListView.h"
#include "components/LinkButton.h"
#include "components/VersionTimelineDelegate.h"
#include "components/VersionTimelineModel.h"

#include <QVBoxLayout>

namespace korvane {

VersionTimelineView::VersionTimelineView(std::vector<VersionEntry> versions, QWidget* parent)
    : QWidget(parent)
    , m_versions(std::move(versions))
    , m_model(new VersionTimelineModel(this))
    , m_delegate(new VersionTimelineDelegate(this))
    , m_list(new FittedListView(this))
    , m_toggle(new LinkButton(QString(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_list->setObjectName(QStringLiteral("versionTimeline"));
    m_list->setAccessibleName(tr("Version history"));
    m_list->setModel(m_model);
    m_list->setFittedDelegate(m_delegate);
    column->addWidget(m_list);
    m_toggle->setObjectName(QStringLiteral("versionTimelineToggle"));
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    refresh();
}

void VersionTimelineView::setVersions(std::vector<VersionEntry> versions)
{
    m_versions = std::move(versions);
    refresh();
}

void VersionTimelineView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    refresh();
}

void VersionTimelineView::refresh()
{
    const bool cut = !m_expanded && m_versions.size() > kCollapsedCount;
    std::vector<VersionEntry> shown(m_versions.begin(), cut ? m_versions.begin() + kCollapsedCount : m_versions.end());
    m_delegate->setExpanded(m_expanded);
    m_model->setRecords(std::move(shown));
    m_list->refit();
    m_list->viewport()->update();
    m_toggle->setVisible(m_versions.size() > kCollapsedCount);
    m_toggle->setText(m_expanded ? tr("Show Less") : tr("Show All %1 Versions").arg(m_versions.size()));
    m_toggle->updateGeometry();
}

} // namespace korvane
