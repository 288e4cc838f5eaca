#pragma once

#include "app/LiveQuery.h"
#include "app/PageContext.h"
#include "models/WatchedApp.h"
#include "views/shell/Page.h"

#include <QPointer>
#include <functional>
#include <set>
#include <vector>

class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace korvane {

class AlertSettingsSheet;
class ContentUnavailableView;
class LibraryReadFailureView;
class OwnedKeys;
class SheetPresenter;
class StoreFailureNote;
class WatchlistModel;

/// The watchlist: every watched app, newest added first, with the price drops shown again on top,
/// a subtitle that counts them, and Check Prices Now.
class WatchlistPage : public Page
{
    Q_OBJECT

public:
    explicit WatchlistPage(const PageContext& context, QWidget* parent = nullptr);

    QString title() const override { return tr("Watchlist"); }

    /// View › Refresh checks the prices.
    void refresh() override { checkPricesNow(); }

    /// The add-apps sheet, adding to the watchlist.
    void showAddApps();

    SheetPresenter& addAppsSheet() { return *m_addApps; }

    QPushButton& addAppButton() { return *m_addApp; }

    /// Starts one price check and does not wait for it.
    void checkPricesNow();

    QString subtitle() const;

    WatchlistModel& model() { return *m_model; }

    QListView& list() { return *m_list; }

    QPushButton& checkButton() { return *m_check; }

    bool isShowingEmptyState() const;

    /// The row menu of one watched app.
    QMenu* makeRowMenu(const WatchedApp& app, QWidget* parent);

private:
    void showWatched();
    void updateToolbar();
    void openRow(const QModelIndex& index);
    void showRowMenu(const QModelIndex& index, const QPoint& globalPosition);
    /// Applies the change to the entry as the store holds it then, on the store's worker; an entry
    /// that is gone is told as a change not saved.
    void amend(const WatchedApp& app, std::function<void(WatchedApp&)> change);
    /// The open alert settings follow the stored entry: after a change was not saved they show it
    /// once it is read, and an entry that is gone leaves them saying so.
    void showStoredInAlertSheet();
    /// Takes the app off in the row's storefront, whichever entry holds it now.
    void removeEntry(const WatchedApp& app);
    /// "“Notes” is no longer on your watchlist".
    static QString goneText(const WatchedApp& app);

    bool eventFilter(QObject* watched, QEvent* event) override;

    PageContext m_context;
    WatchlistModel* m_model;
    LiveQuery<std::vector<WatchedApp>>* m_watched;
    OwnedKeys* m_owned;
    QLabel* m_subtitle;
    QPushButton* m_addApp;
    QPushButton* m_check;
    QProgressBar* m_progress;
    QStackedWidget* m_content;
    QWidget* m_loading;
    ContentUnavailableView* m_empty;
    LibraryReadFailureView* m_readFailure;
    StoreFailureNote* m_ownedFailure;
    QListView* m_list;
    SheetPresenter* m_addApps;
    QPointer<AlertSettingsSheet> m_alertSheet;
    bool m_alertSheetStale = false;
};

} // namespace korvane
