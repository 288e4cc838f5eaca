#pragma once

#include "app/PageContext.h"
#include "models/DeveloperRef.h"
#include "models/SortOrder.h"
#include "views/developer/DeveloperAppsLoader.h"
#include "views/shell/Page.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace korvane {

class AppResultsView;
class ContentUnavailableView;
class ResultsSkeleton;
class StoreFailureNote;
class WatchedKeys;

/// Every app of one developer in the storefront of the main window, in a chosen order: a placeholder
/// until the first list arrives, the lookup's error or "No Apps Found" while nothing is listed, else
/// the count, the sort menu and the list. The list loads when the page comes on screen and again when
/// the storefront changes; leaving the page stops the load. A load that fails offers Try Again, and a
/// list kept from before it says that it is not current.
class DeveloperPage : public Page
{
    Q_OBJECT

public:
    /// What the page shows.
    enum class Content
    {
        placeholder,
        error,
        empty,
        list,
    };

    static constexpr SortOrder kInitialSort = SortOrder::recentlyUpdated;
    static constexpr int kPlaceholderCells = 8;

    DeveloperPage(DeveloperRef developer, const PageContext& context, QWidget* parent = nullptr);

    const DeveloperRef& developer() const { return m_developer; }

    QString title() const override;
    void refresh() override;

    /// "Developer · " and the storefront's name.
    QString subtitle() const;
    /// The apps count: "1 app", "2 apps".
    static QString countText(std::size_t count);
    /// The name of the storefront with the code, or of the table's first one when none has it.
    static QString storefrontName(const std::string& country);

    Content content() const { return m_content; }

    SortOrder sort() const { return m_sort; }

    void setSort(SortOrder sort);

    /// The apps in the order shown.
    std::vector<ITunesApp> shownApps() const;

    DeveloperAppsLoader& loader() { return m_loader; }

    AppResultsView& results() const { return *m_results; }

    ContentUnavailableView& unavailableView() const { return *m_unavailable; }

    QToolButton& sortButton() const { return *m_sortButton; }

    QLabel& countLabel() const { return *m_count; }

    /// Above a list kept from before a load that failed: why, and that the list is not current.
    StoreFailureNote& staleNote() const { return *m_staleNote; }

    /// The note's text for the kept list, the storefront asked and the failure's words.
    static QString staleText(const std::string& listedCountry, const std::string& askedCountry, const QString& reason);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeListArea();
    void load();
    void showState();

    DeveloperRef m_developer;
    const PageContext& m_context;
    DeveloperAppsLoader m_loader;
    WatchedKeys* m_watched;
    SortOrder m_sort = kInitialSort;
    Content m_content = Content::placeholder;
    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_stack;
    ResultsSkeleton* m_skeleton;
    ContentUnavailableView* m_unavailable;
    QPushButton* m_retry;
    QWidget* m_listArea = nullptr;
    QLabel* m_count = nullptr;
    StoreFailureNote* m_staleNote = nullptr;
    QToolButton* m_sortButton = nullptr;
    AppResultsView* m_results = nullptr;
};

} // namespace korvane
