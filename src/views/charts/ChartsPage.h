#pragma once

#include "app/LiveQuery.h"
#include "models/AppFilters.h"
#include "models/AppGenre.h"
#include "models/ChartType.h"
#include "models/SortOrder.h"
#include "views/charts/ChartsLoader.h"
#include "views/shell/Page.h"

#include <QPointer>
#include <optional>
#include <unordered_set>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace korvane {

class AppResultsView;
class ContentUnavailableView;
class FilterBar;
class NoMatchesView;
class ResultsSkeleton;
class StoreFailureNote;
class StoreLoadingView;
struct PageContext;

/// The Top Charts page: one chart of the chosen type, category, platform and storefront, cached list
/// first, with rank movement, the filter bar and the shared result list.
class ChartsPage : public Page
{
    Q_OBJECT

public:
    /// What the content area shows.
    enum class Content
    {
        /// The stored list is being read.
        loading,
        error,
        placeholder,
        noMatches,
        list,
    };

    explicit ChartsPage(const PageContext& context, QWidget* parent = nullptr);

    QString title() const override;
    void refresh() override;

    ChartType chartType() const { return m_chartType; }

    void setChartType(ChartType chart);

    const std::optional<AppGenre>& genre() const { return m_genre; }

    void setGenre(std::optional<AppGenre> genre);

    Content content() const { return m_content; }

    ChartsLoader& loader() { return m_loader; }

    AppResultsView& results() const { return *m_results; }

    FilterBar& filterBar() const { return *m_filterBar; }

    ContentUnavailableView& errorView() const { return *m_errorView; }

    /// Says that the list shown is the chart as stored earlier, when the current one could not be loaded.
    StoreFailureNote& storedListNote() const { return *m_storedListNote; }

    QToolButton* categoryButton() const { return m_categoryButton; }

    QToolButton* chartTypeButton(ChartType chart) const;

    QLabel* subtitleLabel() const { return m_subtitle; }

    /// The no-matches view while it is shown.
    NoMatchesView* noMatchesView() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeListArea();
    void fillCategoryMenu();
    void showChartTypes();
    void keepChartTypeAvailable();
    void showQuery();
    void showState();
    void showList(const std::vector<ITunesApp>& visible);
    void showPlaceholder();

    const PageContext& m_context;
    ChartsLoader m_loader;
    ChartType m_chartType = ChartType::topFree;
    std::optional<AppGenre> m_genre;
    AppFilters m_filters;
    SortOrder m_sort = SortOrder::relevance;
    LiveQuery<std::unordered_set<std::int64_t>>* m_owned = nullptr;
    Content m_content = Content::list;

    QLabel* m_title;
    QLabel* m_subtitle;
    QToolButton* m_categoryButton;
    QButtonGroup* m_chartTypes;
    QWidget* m_spinner;
    QStackedWidget* m_stack;
    ContentUnavailableView* m_errorView;
    StoreLoadingView* m_storeLoading;
    QPointer<ResultsSkeleton> m_skeleton;
    QWidget* m_listArea;
    StoreFailureNote* m_storedListNote;
    FilterBar* m_filterBar;
    QStackedWidget* m_listStack;
    AppResultsView* m_results;
    QPointer<NoMatchesView> m_noMatches;
};

} // namespace korvane
