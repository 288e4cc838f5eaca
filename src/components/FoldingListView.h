#pragma once

#include <QWidget>

class QAbstractItemModel;
class QPushButton;

namespace korvane {

class FittedItemDelegate;
class FittedListView;

/// A list of records that shows its first few until a link under it expands it to all of them, and
/// collapses it again. The link is there only when there are more records than the collapsed list
/// shows. Subclasses put the records into their model and name the link.
class FoldingListView : public QWidget
{
    Q_OBJECT

public:
    bool isExpanded() const { return m_expanded; }

    void setExpanded(bool expanded);

    FittedListView* list() const { return m_list; }

    QPushButton* toggle() const { return m_toggle; }

protected:
    /// `spacing`: between the list and the link.
    FoldingListView(std::size_t collapsedCount, bool isExpanded, int spacing, QWidget* parent);

    /// Puts the list over its model and delegate; the subclass calls it once, then `refresh`.
    void setUpList(QAbstractItemModel* model, FittedItemDelegate* delegate);

    /// The number of records given.
    virtual std::size_t recordCount() const = 0;
    /// Shows the first `count` records, laid out expanded or not.
    virtual void showRecords(std::size_t count, bool expanded) = 0;
    /// The link's title in each state.
    virtual QString toggleTitle(bool expanded) const = 0;

    /// Shows the records and the link for the current state.
    void refresh();

private:
    std::size_t m_collapsedCount;
    bool m_expanded;
    FittedListView* m_list;
    QPushButton* m_toggle;
};

} // namespace korvane
