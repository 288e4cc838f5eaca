#pragma once

#include "app/LiveQuery.h"
#include "app/PageContext.h"
#include "models/RecordStorefront.h"
#include "platform/SettingsKeys.h"
#include "views/deals/DealsListing.h"
#include "views/deals/DealsLoader.h"
#include "views/shell/Page.h"

#include <QPointer>
#include <unordered_set>

class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace korvane {

class BorrowedBanner;
class ContentUnavailableView;
class DealsModel;
class DealsToolbar;
class FilterBar;
class StoreFailureNote;
class StoreLoadingView;
class OwnedKeys;
class WatchedKeys;

/// The Deals page: the apps whose recorded price fell in the current storefront, "Gone Free" over
/// "Price Drops", narrowed by platform, the filter bar's criteria and a search text, in the chosen
/// order; a scan re-checks prices in the store, and a storefront the published history does not
/// cover can show a covered storefront's deals instead.
class DealsPage : public Page
{
    Q_OBJECT

public:
    explicit DealsPage(const PageContext& context, QWidget* parent = nullptr);

    QString title() const override { return tr("Deals"); }

    DealsLoader& loader() { return m_loader; }

    DealsState state() const { return m_state; }

    /// The deals after the platform, the criteria and the search text.
    std::vector<Deal> filtered() const;
    std::optional<std::string> suggestedStorefront() const;
    QString subtitle() const;
    DealPlatform dealPlatform() const;
    void setDealPlatform(DealPlatform platform);
    DealSort dealSort() const;
    void setDealSort(DealSort sort);
    void setQuery(const QString& query);
    void setFilters(const AppFilters& filters);

    /// Starts one scan of the current storefront and does not wait for it.
    void scanDeals();
    void borrowStorefront(const std::string& code);

    ContentUnavailableView& unavailableView() const { return *m_unavailable; }

    DealsModel& model() const { return *m_model; }

    QListView& list() const { return *m_list; }

    BorrowedBanner& banner() const { return *m_banner; }

    /// What the last check could not ask the store, above whatever the page shows.
    StoreFailureNote& failureNote() const { return *m_failureNote; }

    QLabel& subtitleLabel() const { return *m_subtitle; }

    DealsToolbar& toolbar() const { return *m_toolbar; }

    FilterBar& filterBar() const { return *m_filterBar; }

    /// The buttons of the state shown in place of the list, in order.
    QList<QPushButton*> stateActions() const;

    /// The context menu of one deal.
    QMenu* makeRowMenu(const Deal& deal, QWidget* parent);

    /// Where the listed deals were read: their actions use it.
    RecordStorefront listedStorefront() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeListArea();
    void showDeals();
    void showState(const std::vector<Deal>& shown);
    void showUnavailable();
    QPushButton* addStateAction(const QString& text, bool prominent, std::function<void()> action);
    void showToolbar();
    void openRow(const QModelIndex& index);
    void showRowMenu(const QModelIndex& index, const QPoint& globalPosition);
    std::string storedText(const SettingsKeys::Setting<const char*>& setting) const;

    PageContext m_context;
    DealsLoader m_loader;
    AppFilters m_filters;
    QString m_query;
    DealsState m_state = DealsState::list;
    LiveQuery<std::unordered_set<std::int64_t>>* m_owned;
    WatchedKeys* m_watched;
    /// The (track id, storefront) pairs of My Apps, for the context menu.
    OwnedKeys* m_ownedKeys;
    DealsModel* m_model;

    QLabel* m_subtitle;
    DealsToolbar* m_toolbar;
    FilterBar* m_filterBar;
    StoreFailureNote* m_failureNote;
    QStackedWidget* m_content;
    ContentUnavailableView* m_unavailable;
    StoreLoadingView* m_loading;
    QWidget* m_listArea;
    BorrowedBanner* m_banner;
    QListView* m_list;
};

} // namespace korvane
