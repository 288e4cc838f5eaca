#pragma once

// moc cannot read the concepts beneath these headers, and needs none of their types.
#ifndef Q_MOC_RUN
#include "models/AppFilters.h"
#include "models/Platform.h"
#include "models/ResultsLayout.h"
#include "models/SortOrder.h"
#endif

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace korvane {

class AppState;
class FilterForm;
class Popover;

/// The one-line header above a result list: the Filters button with its popover, a row of removable
/// chips (one per active criterion, then "Clear All"), the count, and when the page uses them the Sort
/// menu and the layout picker. The page owns the criteria, the sort and the layout: it sets them here,
/// and every change made in the bar is announced by a signal and shown at once.
class FilterBar : public QWidget
{
    Q_OBJECT

public:
    /// One removable chip: its text and what removing it resets.
    struct Chip
    {
        QString text;
        std::function<void(AppFilters&)> reset;
    };

    explicit FilterBar(AppState& appState, QWidget* parent = nullptr);

    void setFilters(const AppFilters& filters);

    const AppFilters& filters() const { return m_filters; }

    /// Absent: no Sort menu.
    void setSort(std::optional<SortOrder> sort);
    /// Absent: no layout picker.
    void setResultsLayout(std::optional<ResultsLayout> layout);
    /// The platform the criteria refer to; absent: the application's platform.
    void setOsPlatform(std::optional<Platform> platform);
    /// `unjudged`: how many of the `total` the criteria could not judge, their catalog facts not had.
    void setCounts(std::int64_t shown, std::int64_t total, std::int64_t unjudged = 0);
    void setAvailableGenres(QStringList genres);
    void setEnriching(bool enriching);

    Platform effectivePlatform() const;

    /// Opens the popover with a fresh filter form over the bar's criteria, or closes it.
    void toggleFilterPopover();
    bool isFilterPopoverOpen() const;
    /// The form in the open popover; null while it is closed.
    FilterForm* filterForm() const;

    QToolButton* filtersButton() const { return m_filtersButton; }

    QToolButton* sortButton() const { return m_sortButton; }

    QToolButton* clearAllButton() const { return m_clearAll; }

    QToolButton* layoutButton(ResultsLayout layout) const;
    /// The chip widgets, in order.
    QList<QWidget*> chipWidgets() const;
    /// The count group's texts as shown ("checking…" and the count); empty when the group is hidden.
    QStringList countTexts() const;

    /// "Filters" or "Filters (n)".
    static QString filtersButtonTitle(int activeCount);
    static QString filtersButtonSymbol(int activeCount);
    /// The chips of the active criteria in the bar's fixed order.
    static std::vector<Chip> chips(const AppFilters& filters, Platform platform);
    /// "42 apps" when all are shown, else "12 of 42"; then " · 10 couldn't be checked" for the apps
    /// the criteria could not judge.
    static QString countText(std::int64_t shown, std::int64_t total, std::int64_t unjudged = 0);
    /// "Sort" for relevance, else the sort's label.
    static QString sortMenuTitle(SortOrder sort);

signals:
    void filtersChanged(const korvane::AppFilters& filters);
    void sortChanged(korvane::SortOrder sort);
    void resultsLayoutChanged(korvane::ResultsLayout layout);

private:
    void buildFiltersButton();
    QScrollArea* buildChipRow();
    void buildCount();
    void buildSortButton();
    void buildLayoutPicker();
    void write(AppFilters filters);
    void showFilters();
    void showCount();
    void showFormValue();
    void showSort();
    void showLayout();
    QWidget* makeChip(const Chip& chip);

    AppState& m_appState;
    AppFilters m_filters;
    std::optional<SortOrder> m_sort;
    std::optional<ResultsLayout> m_layout;
    std::optional<Platform> m_osPlatform;
    std::int64_t m_shown = 0;
    std::int64_t m_total = 0;
    std::int64_t m_unjudged = 0;
    QStringList m_genres;
    bool m_enriching = false;

    QToolButton* m_filtersButton;
    Popover* m_popover;
    QWidget* m_chipRow;
    QHBoxLayout* m_chipLayout;
    QToolButton* m_clearAll;
    QWidget* m_countGroup;
    QWidget* m_busy;
    QLabel* m_checking;
    QLabel* m_count;
    QToolButton* m_sortButton;
    QWidget* m_layoutPicker;
    QButtonGroup* m_layoutGroup;
};

} // namespace korvane
