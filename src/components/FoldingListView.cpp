/*
 * Switches a fitted list between its first records and all of them. State changes end in refresh,
 * which asks the subclass for the count, has it show the records and then updates list and link.
 * The constructor does not call refresh, since the subclass's overrides cannot run yet; the
 * subclass does so after setUpList.
 */
#include "components/FoldingListView.h"

#include "components/FittedListView.h"
#include "components/LinkButton.h"

#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

FoldingListView::FoldingListView(std::size_t collapsedCount, bool isExpanded, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_collapsedCount(collapsedCount)
    , m_expanded(isExpanded)
    , m_list(new FittedListView(this))
    , m_toggle(new LinkButton(QString(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(m_list);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

void FoldingListView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    refresh();
}

void FoldingListView::setUpList(QAbstractItemModel* model, FittedItemDelegate* delegate)
{
    m_list->setModel(model);
    m_list->setFittedDelegate(delegate);
}

void FoldingListView::refresh()
{
    const std::size_t total = recordCount();
    // With a collapsed count of 3, 8 records show 3 and a visible link, while 2 records show 2 and
    // no link.
    showRecords(m_expanded ? total : std::min(total, m_collapsedCount), m_expanded);
    m_list->refit();
    m_list->viewport()->update();
    m_toggle->setVisible(total > m_collapsedCount);
    m_toggle->setText(toggleTitle(m_expanded));
    m_toggle->updateGeometry();
}

} // namespace korvane
