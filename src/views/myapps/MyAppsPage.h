#pragma once

#include "app/LiveQuery.h"
#include "app/PageContext.h"
#include "views/shell/Page.h"
// moc cannot read the concepts beneath these headers.
#ifndef Q_MOC_RUN
#include "models/OwnedApp.h"
#include "models/OwnedFilters.h"
#include "models/OwnedSort.h"
#endif

#include <QMessageBox>
#include <QPointer>
#include <optional>
#include <vector>

class QLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;

class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace korvane {

class ContentUnavailableView;
class LibraryReadFailureView;
class MyAppsFilterBar;
class MyAppsModel;
class OwnedKeys;
class SheetPresenter;
class StoreFailureNote;
class WatchedKeys;

/// My Apps: the apps the user owns, found by a scan of the applications folder or added by hand,
/// searched, filtered, sorted and grouped; a scan and an update check of the My Apps service, with
/// their outcome in the status line and the alerts.
class MyAppsPage : public Page
{
    Q_OBJECT

public:
    explicit MyAppsPage(const PageContext& context, QWidget* parent = nullptr);
    ~MyAppsPage() override;

    QString title() const override { return tr("My Apps"); }

    /// View › Refresh checks for updates; it does not scan again.
    void refresh() override { checkForUpdates(); }

    bool focusSearchField() override;

    /// Starts one scan of the applications folder; its alert follows when it returns.
    void scanApplicationsFolder();
    /// Starts one update check.
    void checkForUpdates();

    QString statusLine() const;

    const std::vector<OwnedApp>& visibleApps() const { return m_visible; }

    const std::vector<OwnedApp>& ownedApps() const;

    void setFilters(const OwnedFilters& filters);

    const OwnedFilters& filters() const { return m_filters; }

    void setSort(OwnedSort sort);
    void setSearch(const QString& text);

    MyAppsModel& model() { return *m_model; }

    QListView& list() { return *m_list; }

    MyAppsFilterBar& filterBar() { return *m_filterBar; }

    QLineEdit& searchField() { return *m_search; }

    QPushButton& addButton() { return *m_add; }

    SheetPresenter& addSheet() { return *m_addSheet; }

    QToolButton& scanButton() { return *m_scan; }

    QToolButton& checkButton() { return *m_check; }

    /// Which content is shown: "empty", "list", "noMatches" or "readFailure".
    QString shownContent() const;

    ContentUnavailableView& noMatchesView() { return *m_noMatches; }

    /// The alert shown last, while it is open.
    QMessageBox* alert() const { return m_alert; }

    /// The actions menu and the right-click menu of one owned app.
    QMenu* makeRowMenu(const OwnedApp& app, QWidget* parent);
    QMenu* makeContextMenu(const OwnedApp& app, QWidget* parent);

    /// The service's state after a scan, shown as its alert.
    void showScanOutcome();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QLayout& bar);
    QMessageBox* openScanAlert(QMessageBox::Icon icon, const QString& title, const QString& message);
    void buildEmptyState();
    void buildListPage();
    void showOwned();
    void showList();
    void updateToolbar();
    void openRow(const QModelIndex& index);
    void showMenu(const QModelIndex& index, const QPoint& globalPosition, bool context);
    void addRevealItems(QMenu& menu, const OwnedApp& app);
    std::string groupingRaw() const;

    PageContext m_context;
    LiveQuery<std::vector<OwnedApp>>* m_owned;
    OwnedKeys* m_ownedKeys;
    WatchedKeys* m_watched;
    MyAppsModel* m_model;
    std::vector<OwnedApp> m_visible;
    OwnedFilters m_filters;
    OwnedSort m_sort = OwnedSort::name;

    QLabel* m_subtitle;
    QLineEdit* m_search;
    QPushButton* m_add;
    SheetPresenter* m_addSheet;
    QToolButton* m_scan;
    QToolButton* m_check;
    QProgressBar* m_activity;
    StoreFailureNote* m_updateFailure;
    QStackedWidget* m_content;
    ContentUnavailableView* m_empty;
    LibraryReadFailureView* m_readFailure;
    QPushButton* m_emptyScan;
    QWidget* m_listPage;
    MyAppsFilterBar* m_filterBar;
    QStackedWidget* m_listStack;
    QListView* m_list;
    ContentUnavailableView* m_noMatches;
    QPointer<QMessageBox> m_alert;
};

} // namespace korvane
