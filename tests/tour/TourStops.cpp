#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/PageContext.h"
#include "app/TrayIcon.h"
#include "components/AppResultsView.h"
#include "components/FilterBar.h"
#include "components/FilterForm.h"
#include "components/HistoryDetailSheet.h"
#include "components/PurchaseDetailsPopover.h"
#include "platform/SettingsKeys.h"
#include "tour/ScreenshotTour.h"
#include "views/charts/ChartsView.h"
#include "views/detail/AppDetailLoaderPage.h"
#include "views/detail/AppDetailWindow.h"
#include "views/detail/DetailWindows.h"
#include "views/onboarding/OnboardingView.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SaveSearchPrompt.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/settings/SettingsView.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"
#include "views/shell/SheetPresenter.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace korvane::tour {

namespace {

// Runs the event loop until the condition holds or three seconds passed.
void waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void searchFor(Tour& tour, const QString& query)
{
    tour.app.appState().setSidebarSelection(SidebarItem::search);
    Tour::settle();
    auto* page = tour.window.findChild<SearchPage*>();
    page->searchField().lineEdit()->setText(query);
    waitFor([page] { return page->pipeline().hasSearched() && !page->pipeline().isSearching(); });
}

TourStop sheetStop(const QString& name, SheetKind kind, std::function<void(Tour&)> show)
{
    return {name, std::move(show), [kind](Tour& tour) {
                tour.root().sheet(kind).dismiss();
            }};
}

// The shared result list under its filter bar, in a window of its own, over the fixture library's
// apps: the first ones ranked with movement, the owned ones marked from My Apps.
TourStop resultsStop(ResultsLayout layout)
{
    static QPointer<QWidget> window;
    return {QStringLiteral("results-") + QString::fromUtf8(rawValue(layout)),
            [layout](Tour& tour) {
                window = new QWidget;
                window->setAttribute(Qt::WA_DeleteOnClose);
                window->setWindowTitle(QStringLiteral("Results"));
                auto* column = new QVBoxLayout(window);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(0);
                const PageContext& context = tour.app.pageContext();
                auto* bar = new FilterBar(context.appState, window);
                AppFilters filters;
                filters.minRating = 4;
                filters.purchases = PurchaseFilter::noSubscription;
                bar->setFilters(filters);
                bar->setSort(SortOrder::popularity);
                bar->setResultsLayout(layout);
                bar->setCounts(static_cast<std::int64_t>(tour.apps.size()), 42);
                column->addWidget(bar);
                auto* results = new AppResultsView(context.appState, AppResultsView::dependencies(context), window);
                results->followOwnedApps(context.storeWorker);
                results->setResultsLayout(layout);
                results->setShowsRank(true);
                std::unordered_map<std::int64_t, RankChange> movement;
                const RankChange changes[] = {RankChange::up(3), RankChange::newEntry(), RankChange::down(12)};
                for (std::size_t i = 0; i < tour.apps.size() && i < 3; ++i) {
                    movement[tour.apps[i].trackId] = changes[i];
                }
                results->setMovement(std::move(movement));
                results->setApps(tour.apps);
                column->addWidget(results, 1);
                window->resize(1100, 760);
                window->show();
                Tour::settle();
            },
            [](Tour&) {
                if (window) {
                    window->close();
                }
            }};
}

ChartsView* chartsPage(Tour& tour)
{
    return qobject_cast<ChartsView*>(tour.root().stack().currentPage());
}

// Runs the event loop until the charts page has nothing under way (a few seconds at most).
void waitForCharts(Tour& tour)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        auto* page = chartsPage(tour);
        if (page != nullptr && !page->loader().isLoading()) {
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

// The Top Charts page on the iPhone: the live chart in a layout, then with a category chosen, then
// on the Mac, whose chart the fake store does not serve (the error state).
TourStop chartsStop(const QString& name, std::function<void(Tour&)> set)
{
    return {name,
            [set = std::move(set)](Tour& tour) {
                tour.app.appState().setSidebarSelection(SidebarItem::charts);
                set(tour);
                waitForCharts(tour);
            },
            [](Tour& tour) {
                tour.app.appState().setPlatform(Platform::iphone);
                tour.app.appState().setResultsLayout(ResultsLayout::grid);
                if (auto* page = chartsPage(tour)) {
                    page->setGenre(std::nullopt);
                }
            }};
}

/// The shared component shown over the window by the current stop.
QPointer<QWidget> shownComponent;

void closeComponent(Tour&)
{
    delete shownComponent;
}

/// Shows a component as a pop-up under the top middle of the window, where a toolbar button would be.
void popUpOverWindow(Tour& tour, QWidget* popup)
{
    popup->adjustSize();
    const QRect frame = tour.window.geometry();
    popup->move(frame.center().x() - popup->width() / 2, frame.top() + 60);
    popup->show();
    shownComponent = popup;
}

// A detail window over the main window with the first two library apps, the second as its tab.
void openDetailTabs(Tour& tour)
{
    DetailWindows& windows = tour.app.detailWindows();
    const auto ref = [](const ITunesApp& app) {
        return AppRef{app.trackId, "us", Platform::iphone, app.trackName};
    };
    AppDetailWindow* window = windows.open(ref(tour.apps.at(0)), AppWindows::Placement::newWindow);
    window->setGeometry(tour.window.geometry().adjusted(60, 40, -60, -20));
    windows.open(ref(tour.apps.at(1)), AppWindows::Placement::newTab);
    waitFor([window] {
        auto* loader = qobject_cast<AppDetailLoaderPage*>(window->stack(window->tabs().currentIndex())->root());
        return loader != nullptr && loader->detailPage() != nullptr;
    });
    Tour::settle();
}

void closeDetailWindows(Tour& tour)
{
    for (AppDetailWindow* window : tour.app.detailWindows().windows()) {
        delete window;
    }
    Tour::settle();
}

ITunesApp tourApp(const Tour& tour)
{
    ITunesApp app = tour.apps.front();
    app.trackName = app.trackName.empty() ? std::string("Weather Pro") : app.trackName;
    return app;
}

InAppPurchase tourPurchase(std::string name, double price, std::string formatted, std::optional<std::string> period)
{
    InAppPurchase purchase;
    purchase.name = std::move(name);
    purchase.price = price;
    purchase.priceFormatted = std::move(formatted);
    purchase.currencyCode = "USD";
    purchase.isSubscription = period.has_value();
    purchase.recurringPeriod = std::move(period);
    return purchase;
}

} // namespace

std::vector<TourStop> tourStops()
{
    std::vector<TourStop> stops;
    // A first start shows the onboarding sheet over the window.
    stops.push_back(sheetStop(QStringLiteral("onboarding"), SheetKind::onboarding, [](Tour&) {}));

    // Every destination of the sidebar, in its order.
    for (const auto& destination : Destinations::standard().rows()) {
        stops.push_back({QString::fromUtf8(rawValue(destination.item)),
                         [item = destination.item](Tour& tour) { tour.app.appState().setSidebarSelection(item); },
                         {}});
    }

    stops.push_back(chartsStop(QStringLiteral("charts-iphone-grid"),
                               [](Tour& tour) { tour.app.appState().setPlatform(Platform::iphone); }));
    stops.push_back(chartsStop(QStringLiteral("charts-iphone-list"), [](Tour& tour) {
        tour.app.appState().setPlatform(Platform::iphone);
        tour.app.appState().setResultsLayout(ResultsLayout::list);
    }));
    stops.push_back(chartsStop(QStringLiteral("charts-category"), [](Tour& tour) {
        tour.app.appState().setPlatform(Platform::iphone);
        if (auto* page = chartsPage(tour)) {
            page->setGenre(AppGenre{6014, "Games"});
        }
    }));
    stops.push_back(chartsStop(QStringLiteral("charts-mac-error"),
                               [](Tour& tour) { tour.app.appState().setPlatform(Platform::mac); }));

    // The alert settings of the first watched app, over the watchlist.
    stops.push_back({QStringLiteral("watchlist-alert-settings"),
                     [](Tour& tour) {
                         tour.app.appState().setSidebarSelection(SidebarItem::watchlist);
                         Tour::settle();
                         auto* page = qobject_cast<WatchlistPage*>(tour.root().stack().root());
                         for (int row = 0; page != nullptr && row < page->model().rowCount(); ++row) {
                             if (page->model().record(row).kind == WatchRow::Kind::card) {
                                 std::unique_ptr<QMenu> menu(page->makeRowMenu(page->model().record(row).app, nullptr));
                                 menu->actions().front()->trigger();
                                 break;
                             }
                         }
                     },
                     [](Tour& tour) {
                         for (auto* sheet : tour.window.findChildren<AlertSettingsSheet*>()) {
                             sheet->reject();
                         }
                     }});

    // The tray menu, opened over the window.
    stops.push_back({QStringLiteral("tray-menu"),
                     [](Tour& tour) {
                         if (TrayIcon* tray = tour.app.trayIcon()) {
                             tray->menu().popup(tour.window.geometry().center());
                         }
                     },
                     [](Tour& tour) {
                         if (TrayIcon* tray = tour.app.trayIcon()) {
                             tray->menu().hide();
                         }
                     }});

    // A pushed app page, above the current destination.
    stops.push_back({QStringLiteral("app-page"),
                     [](Tour& tour) { tour.app.appState().setPendingApp(tour.apps.front()); },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});

    // Two apps in one detail window, the second opened as a tab; then its share menu.
    stops.push_back({QStringLiteral("detail-window-tabs"), openDetailTabs, closeDetailWindows});
    stops.push_back({QStringLiteral("detail-share-menu"),
                     [](Tour& tour) {
                         openDetailTabs(tour);
                         AppDetailWindow* window = tour.app.detailWindows().windows().front();
                         auto* share = window->findChild<QToolButton*>(QStringLiteral("shareMenu"));
                         if (share != nullptr && share->isVisible()) {
                             share->menu()->popup(share->mapToGlobal(QPoint(0, share->height())));
                             waitFor([share] { return share->menu()->isVisible(); });
                         }
                     },
                     closeDetailWindows});

    stops.push_back(
        {QStringLiteral("quick-search"), [](Tour& tour) { emit tour.app.appSignals().focusQuickSearch(); }, {}});
    stops.push_back({QStringLiteral("quick-search-results"),
                     [](Tour& tour) {
                         auto* palette = tour.window.findChild<QuickSearchPalette*>();
                         palette->field()->setText(QStringLiteral("notes"));
                         waitFor([palette] { return !palette->results().empty(); });
                     },
                     [](Tour& tour) {
                         tour.root().setShowQuickSearch(false);
                     }});

    // The search page: its start screen is the destination's stop; then a search with results,
    // the save prompt and the saved search on its page.
    stops.push_back(
        {QStringLiteral("search-results"), [](Tour& tour) { searchFor(tour, QStringLiteral("notes")); }, {}});
    stops.push_back({QStringLiteral("search-results-list"),
                     [](Tour& tour) { tour.app.appState().setResultsLayout(ResultsLayout::list); },
                     [](Tour& tour) {
                         tour.app.appState().setResultsLayout(ResultsLayout::grid);
                     }});
    stops.push_back({QStringLiteral("search-mac"),
                     [](Tour& tour) {
                         tour.app.appState().setPlatform(Platform::mac);
                         searchFor(tour, QStringLiteral("notes"));
                     },
                     {}});
    stops.push_back(
        {QStringLiteral("save-search-prompt"),
         [](Tour& tour) { Tour::click(tour.window.findChild<SearchPage*>(), QStringLiteral("saveSearchButton")); },
         [](Tour& tour) {
             if (auto* prompt = tour.window.findChild<SaveSearchPrompt*>()) {
                 prompt->accept();
             }
         }});
    stops.push_back({QStringLiteral("saved-searches-with-record"),
                     [](Tour& tour) { tour.app.appState().setSidebarSelection(SidebarItem::savedSearches); },
                     [](Tour& tour) {
                         tour.app.appState().setPlatform(Platform::iphone);
                     }});
    stops.push_back(sheetStop(QStringLiteral("whats-new"), SheetKind::whatsNew,
                              [](Tour& tour) { emit tour.app.appSignals().showWhatsNew(); }));
    stops.push_back(sheetStop(QStringLiteral("about"), SheetKind::about,
                              [](Tour& tour) { tour.app.appState().setShowAbout(true); }));
    // The onboarding's store and watch steps.
    for (const auto& [name, steps] :
         {std::pair{QStringLiteral("onboarding-store"), 1}, std::pair{QStringLiteral("onboarding-watch"), 3}}) {
        stops.push_back(sheetStop(name, SheetKind::onboarding, [steps = steps](Tour& tour) {
            tour.app.defaults().setBoolean(SettingsKeys::hasOnboarded.key, false);
            Tour::settle();
            QDialog* dialog = tour.root().sheet(SheetKind::onboarding).dialog();
            auto* onboarding = dialog != nullptr ? dialog->findChild<OnboardingView*>() : nullptr;
            for (int i = 0; onboarding != nullptr && i < steps; ++i) {
                onboarding->advance();
            }
        }));
    }
    // The settings window on each of its tabs.
    for (const auto& tab : SettingsView::tabs()) {
        stops.push_back({QStringLiteral("settings-") + QLatin1String(tab.tag),
                         [tag = tab.tag](Tour& tour) {
                             tour.app.defaults().set(SettingsKeys::settingsTab.key, tag);
                             tour.app.showSettings();
                         },
                         [](Tour& tour) {
                             if (QWidget* settings = tour.app.settingsWindow()) {
                                 settings->close();
                             }
                         }});
    }
    for (ResultsLayout layout : kAllResultsLayouts) {
        stops.push_back(resultsStop(layout));
    }
    // Shared components that pages open over themselves.
    stops.push_back({QStringLiteral("filter-form"),
                     [](Tour& tour) {
                         static AppFilters filters;
                         filters = AppFilters();
                         filters.maxPrice = 10;
                         filters.purchases = PurchaseFilter::hasSubscription;
                         auto* frame = new QFrame(&tour.window, Qt::Popup);
                         frame->setFrameShape(QFrame::StyledPanel);
                         auto* layout = new QVBoxLayout(frame);
                         layout->setContentsMargins(0, 0, 0, 0);
                         layout->addWidget(new FilterForm(ValueBinding<AppFilters>::to(filters),
                                                          {QStringLiteral("Games"), QStringLiteral("Weather")},
                                                          Platform::mac, frame));
                         popUpOverWindow(tour, frame);
                     },
                     closeComponent});
    stops.push_back({QStringLiteral("purchase-details"),
                     [](Tour& tour) {
                         std::vector<InAppPurchase> purchases = {
                             tourPurchase("Pro Monthly", 2.99, "$2.99", "P1M"),
                             tourPurchase("Pro Yearly", 24.99, "$24.99", "P1Y"),
                             tourPurchase("Lifetime", 49.99, "$49.99", std::nullopt)};
                         auto* popover = new PurchaseDetailsPopover(tourApp(tour), MonetizationModel::unknown,
                                                                    std::move(purchases), {}, &tour.window);
                         popUpOverWindow(tour, popover);
                     },
                     closeComponent});
    stops.push_back({QStringLiteral("history-sheet"),
                     [](Tour& tour) {
                         const Date now = Date::now();
                         std::vector<HistoryRow> rows = {{now.addingSeconds(-90 * 86400.0), "$9.99", std::nullopt},
                                                         {now.addingSeconds(-40 * 86400.0), "$4.99", "−$5.00"},
                                                         {now.addingSeconds(-12 * 86400.0), "$7.99", "+$3.00"}};
                         auto* sheet = new HistoryDetailSheet(QString::fromStdString(tourApp(tour).trackName),
                                                              QStringLiteral("Price history · United States"),
                                                              std::move(rows), QStringLiteral("Price"), &tour.window);
                         sheet->setAttribute(Qt::WA_DeleteOnClose);
                         sheet->show();
                         shownComponent = sheet;
                     },
                     closeComponent});
    return stops;
}

} // namespace korvane::tour
