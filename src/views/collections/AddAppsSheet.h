#pragma once

#include "app/PageContext.h"
#include "models/AppCollection.h"
#include "models/ITunesApp.h"
#include "views/collections/AddAppsSearch.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QBoxLayout;
class QLabel;
class QListView;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace korvane {

class AddAppsModel;
class ContentUnavailableView;
class LiveQueryBase;
class PlatformPicker;
class SearchField;
template <class Rows>
class LiveQuery;

/// Where the add-apps sheet puts the apps: one collection, the watchlist, or My Apps.
struct AddDestination
{
    enum class Kind
    {
        collection,
        watchlist,
        myApps,
    };

    Kind kind = Kind::watchlist;
    /// The collection of the `collection` kind.
    std::optional<AppCollection> collection;

    static AddDestination forCollection(AppCollection collection) { return {Kind::collection, std::move(collection)}; }

    static AddDestination watchlist() { return {Kind::watchlist, std::nullopt}; }

    static AddDestination myApps() { return {Kind::myApps, std::nullopt}; }

    /// "Add to “Games”", "Add to Watchlist" or "Add to My Apps".
    QString title() const;
    /// The collection's own symbol, "star.fill" or "square.stack.3d.up.fill".
    std::string symbolName() const;
};

/// The sheet in which the user searches the store and puts apps into one destination. Each add
/// and removal is written at once; "Done" only closes it. Main thread.
class AddAppsSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize{560, 520};

    /// Searches with the application's clients and a real pause.
    AddAppsSheet(const PageContext& context, AddDestination destination, std::function<void()> dismiss,
                 QWidget* parent = nullptr);
    AddAppsSheet(const PageContext& context, AddDestination destination, std::function<void()> dismiss,
                 AddAppsSearch::Dependencies search, QWidget* parent = nullptr);

    const AddDestination& destination() const { return m_destination; }

    AddAppsSearch& search() { return *m_search; }

    SearchField& searchField() { return *m_field; }

    AddAppsModel& model() { return *m_model; }

    QListView& list() { return *m_list; }

    QPushButton& doneButton() { return *m_done; }

    PlatformPicker& platformPicker() { return *m_picker; }

    /// "3 apps already added".
    QString subtitle() const;
    /// "3 added".
    QString footer() const;
    /// The title of the state the results area shows, or "" while it shows the list or placeholders.
    QString resultsStateTitle() const;
    bool isShowingPlaceholders() const;

    /// How many apps the destination holds as the sheet counts them.
    int addedCount() const;
    /// Whether the destination holds the app in the current storefront.
    bool isAdded(const ITunesApp& app) const;
    /// Adds the app, or takes it out when it is there.
    void toggle(const ITunesApp& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using Keys = std::vector<std::pair<std::int64_t, std::string>>;

    /// The keys read, or none while they are not known.
    const Keys& knownKeys() const;
    /// The read of what the destination holds.
    const LiveQueryBase& addedReads() const;
    void buildHeader(QBoxLayout& layout);
    void buildResults(QBoxLayout& layout);
    void buildFooter(QBoxLayout& layout);
    void followDestination();
    void showSearch();
    void showCounts();
    void returnOnRow(const QModelIndex& index);

    PageContext m_context;
    AddDestination m_destination;
    std::function<void()> m_dismiss;
    AddAppsSearch* m_search;
    /// (track id, storefront) of every watched or owned record, for those destinations.
    LiveQuery<Keys>* m_keys = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_footer = nullptr;
    QLabel* m_storefront = nullptr;
    SearchField* m_field = nullptr;
    QProgressBar* m_progress = nullptr;
    PlatformPicker* m_picker = nullptr;
    QStackedWidget* m_results = nullptr;
    ContentUnavailableView* m_state = nullptr;
    QPushButton* m_tryAgain = nullptr;
    QWidget* m_placeholders = nullptr;
    AddAppsModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QPushButton* m_done = nullptr;
    bool m_started = false;
    // A row's button or Space acted on the current row, and the keyboard has not moved since.
    bool m_rowJustToggled = false;
};

} // namespace korvane
