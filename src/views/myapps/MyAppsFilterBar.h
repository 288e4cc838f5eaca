#pragma once

// moc cannot read the concepts beneath these headers.
#ifndef Q_MOC_RUN
#include "models/OwnedFilters.h"
#include "models/OwnedGrouping.h"
#include "models/OwnedSort.h"
#endif

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace korvane {

/// The row above the My Apps list: the Filters menu, a removable chip per active filter, the count,
/// the platform picker, the installation-status menu, the sort menu and the grouping menu. The page
/// owns the values; the bar shows what it is given and announces each change made in it.
class MyAppsFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit MyAppsFilterBar(QWidget* parent = nullptr);

    /// Everything the bar shows, in one go.
    void setValues(const OwnedFilters& filters, OwnedSort sort, const std::string& groupingRaw,
                   std::vector<std::string> developers, std::size_t visible, std::size_t owned);

    QToolButton* filtersButton() const { return m_filters; }

    QToolButton* sortButton() const { return m_sort; }

    QToolButton* groupButton() const { return m_group; }

    QComboBox* statusPicker() const { return m_status; }

    QLabel* countLabel() const { return m_count; }

    /// The chip buttons, in order.
    QList<QToolButton*> chips() const;
    /// The platform segment of a case.
    QToolButton* platformSegment(OwnedFilters::PlatformFilter platform) const;

signals:
    void filtersChanged(const korvane::OwnedFilters& filters);
    void sortChanged(korvane::OwnedSort sort);
    void groupingChanged(const QString& raw);

private:
    void write(OwnedFilters filters);
    void chooseDeveloper(const std::optional<std::string>& name);
    void fillFiltersMenu();
    void showChips();

    OwnedFilters m_value;
    OwnedSort m_sortValue = OwnedSort::name;
    std::string m_groupingRaw;
    std::vector<std::string> m_developers;

    QToolButton* m_filters;
    QMenu* m_filtersMenu;
    QWidget* m_chipRow;
    QHBoxLayout* m_chipLayout;
    QLabel* m_count;
    QButtonGroup* m_platforms;
    QComboBox* m_status;
    QToolButton* m_sort;
    QMenu* m_sortMenu;
    QToolButton* m_group;
    QMenu* m_groupMenu;
};

} // namespace korvane
