#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/ImageLoader.h"
#include "app/KorvaneApp.h"
#include "app/MyAppsService.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/AppResultsView.h"
#include "components/ExpandableText.h"
#include "components/FilterBar.h"
#include "components/HistoryDetailSheet.h"
#include "components/HorizontalStrip.h"
#include "components/MaintenanceBadge.h"
#include "components/PurchaseDetailsPopover.h"
#include "components/ReviewsListView.h"
#include "components/SheetPresenter.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "services/ArtworkFetcher.h"
#include "tour/ScreenshotTour.h"
#include "views/charts/ChartsPage.h"
#include "views/collections/AddAppsSheet.h"
#include "views/collections/CollectionDetailView.h"
#include "views/collections/CollectionNameDialog.h"
#include "views/collections/CollectionsPage.h"
#include "views/compare/ComparePage.h"
#include "views/deals/DealsPage.h"
#include "views/detail/AppDetailLoaderPage.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailReportActions.h"
#include "views/detail/sections/AppLinksBlock.h"
#include "views/detail/sections/BundlesSection.h"
#include "views/detail/sections/DetailHeader.h"
#include "views/detail/sections/DetailSections.h"
#include "views/detail/sections/FeaturedStoriesSection.h"
#include "views/detail/sections/PlatformInfoBlock.h"
#include "views/detail/sections/PriceHistorySection.h"
#include "views/detail/sections/ScreenshotsSection.h"
#include "views/detail/windows/AppDetailWindow.h"
#include "views/detail/windows/DetailWindows.h"
#include "views/developer/DeveloperPage.h"
#include "views/developer/MoreByDeveloperSection.h"
#include "views/menus/TrayIcon.h"
#include "views/myapps/MyAppsPage.h"
#include "views/onboarding/OnboardingView.h"
#include "views/reviews/AllReviewsPage.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SaveSearchPrompt.h"
#include "views/search/SavedSearchesModel.h"
#include "views/search/SavedSearchesPage.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/settings/SettingsView.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/MoveStorefrontSheet.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace korvane::tour {

namespace {

// Runs the event loop until the condition holds or three seconds passed.
void waitFor(const std::function<bool()>& condition, qint64 patienceMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < patienceMs) {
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

ChartsPage* chartsPage(Tour& tour)
{
    return qobject_cast<ChartsPage*>(tour.root().stack().currentPage());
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

DealsPage* dealsPage(Tour& tour)
{
    return qobject_cast<DealsPage*>(tour.root().stack().currentPage());
}

// Runs the event loop until the deals page has loaded and checked for published prices.
void waitForDeals(Tour& tour)
{
    waitFor([&tour] {
        DealsPage* page = dealsPage(tour);
        return page != nullptr && page->loader().hasLoaded() && !page->loader().isCheckingCloud();
    });
}

// Shows the watchlist and chooses the entry of that title in the first card's row menu; the card's
// app, or none when the watchlist is empty.
std::optional<WatchedApp> openFirstRowEntry(Tour& tour, const QString& entry)
{
    tour.app.appState().setSidebarSelection(SidebarItem::watchlist);
    Tour::settle();
    auto* page = qobject_cast<WatchlistPage*>(tour.root().stack().root());
    for (int row = 0; page != nullptr && row < page->model().rowCount(); ++row) {
        if (page->model().record(row).kind == WatchRow::Kind::card) {
            const WatchedApp app = page->model().record(row).app;
            std::unique_ptr<QMenu> menu(page->makeRowMenu(app, nullptr));
            for (QAction* action : menu->actions()) {
                if (action->text() == entry) {
                    action->trigger();
                }
            }
            return app;
        }
    }
    return std::nullopt;
}

template <class Sheet>
void closeSheets(Tour& tour)
{
    for (auto* sheet : tour.window.findChildren<Sheet*>()) {
        sheet->reject();
    }
}

// Watches the app in the storefront, or takes it off there, on the store's worker.
void toggleWatched(Tour& tour, const WatchedApp& app, const std::string& country)
{
    tour.app.pageContext().storeWorker.run(
        [record = app.asITunesApp(), platform = app.platform(), country](ModelContext& store) {
            WatchlistActions::toggle(store, record, platform, country);
        });
}

// The Deals page in one of its states; leaving puts back the storefront, the platform and the search.
TourStop dealsStop(const QString& name, std::function<void(Tour&, DealsPage&)> set)
{
    return {name,
            [set = std::move(set)](Tour& tour) {
                tour.app.appState().setSidebarSelection(SidebarItem::deals);
                waitForDeals(tour);
                if (DealsPage* page = dealsPage(tour)) {
                    set(tour, *page);
                    waitForDeals(tour);
                }
            },
            [](Tour& tour) {
                if (DealsPage* page = dealsPage(tour)) {
                    page->setQuery(QString());
                    page->setDealPlatform(DealPlatform::all);
                }
                tour.app.appState().setCountry("us");
            }};
}

MyAppsPage* myAppsPage(Tour& tour)
{
    return qobject_cast<MyAppsPage*>(tour.root().stack().currentPage());
}

// The My Apps page in one of its states; leaving puts back the grouping, the filters and the search.
TourStop myAppsStop(const QString& name, std::function<void(Tour&, MyAppsPage&)> set)
{
    return {name,
            [set = std::move(set)](Tour& tour) {
                tour.app.appState().setSidebarSelection(SidebarItem::myApps);
                waitFor([&tour] { return myAppsPage(tour) != nullptr && !myAppsPage(tour)->ownedApps().empty(); });
                if (MyAppsPage* page = myAppsPage(tour)) {
                    set(tour, *page);
                    Tour::settle();
                }
            },
            [](Tour& tour) {
                tour.app.appState().defaults().remove(SettingsKeys::myAppsGrouping.key);
                if (MyAppsPage* page = myAppsPage(tour)) {
                    page->setFilters(OwnedFilters());
                    page->setSearch(QString());
                    if (page->alert()) {
                        page->alert()->close();
                    }
                }
            }};
}

/// The owned apps taken away by the empty My Apps stop, put back when it is left.
std::vector<OwnedApp> setAsideOwnedApps;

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

/// Pops up the menu of the tool button named `name` in the first detail window, over the windows.
void popUpDetailMenu(Tour& tour, const QString& name)
{
    AppDetailWindow* window = tour.app.detailWindows().windows().front();
    auto* button = window->findChild<QToolButton*>(name);
    if (button != nullptr && button->isVisible()) {
        button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        waitFor([button] { return button->menu()->isVisible(); });
        // The tour raises the windows after this step; the menu goes on top of them.
        QTimer::singleShot(0, button->menu(), [menu = button->menu()] { menu->raise(); });
    }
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

// The detail page's lower sections over a page state filled as the loaders would fill it, in a
// window of their own, in the page's column; `expand` opens every text and list that folds.
TourStop detailLowerStop(const QString& name, std::vector<DetailSection> sections, bool expand)
{
    static QPointer<QWidget> window;
    return {name,
            [sections = std::move(sections), expand](Tour& tour) {
                ITunesApp app = tourApp(tour);
                const Date now = Date::now();
                app.version = "4.2";
                app.currentVersionReleaseDate = now.addingSeconds(-9 * 86400.0);
                app.releaseDate = now.addingSeconds(-900 * 86400.0);
                app.releaseNotes = "• Radar loops load twice as fast.\n• New widgets for the lock screen.\n"
                                   "• Severe-weather alerts now name the county.\n• Fixes a crash when the "
                                   "location permission was changed while the app was open.\n• Dark mode "
                                   "contrast improvements.\n• Updated translations.\n• Smaller download.";
                app.description = "Weather Pro shows the sky above you minute by minute: radar, hourly and "
                                  "ten-day forecasts, air quality and pollen, with alerts from the national "
                                  "weather services.\n\nPlan the day with a glance at the widgets, or dig into "
                                  "wind, pressure and humidity charts. Everything works offline for the last "
                                  "place you looked.\n\nSubscriptions unlock radar history and the ad-free "
                                  "mode. Cancel at any time in your account settings.";
                app.sellerName = "Skies Ltd";
                app.fileSizeBytes = "84213760";
                app.genres = std::vector<std::string>{"Weather", "Utilities"};
                app.minimumOsVersion = "15.0";
                app.contentAdvisoryRating = "4+";
                app.languageCodesISO2A = std::vector<std::string>{"EN", "DE", "FR", "ES", "IT", "JA", "NL", "PT"};
                app.userRatingCount = 12873;
                app.bundleId = "com.skies.weatherpro";
                app.sellerUrl = "https://skies.example.com";
                app.trackViewUrl = "https://apps.example.com/us/app/id" + std::to_string(app.trackId);
                AppState& appState = tour.app.appState();
                auto* state = new AppDetailState(app, std::nullopt, std::nullopt, appState);

                AppEnrichment enrichment;
                enrichment.rating = AppRating{4.66, 12873, std::vector<int>{210, 95, 480, 2310, 9778}};
                const char* notes[] = {"Radar loops load twice as fast. New widgets for the lock screen and a "
                                       "calmer look in dark mode.",
                                       "Severe-weather alerts now name the county.", nullptr,
                                       "Fixes a crash when the location permission changed while the app was "
                                       "open, and a rare freeze on launch.",
                                       "Pollen forecasts for more regions."};
                for (int i = 0; i < 7; ++i) {
                    const char* note = notes[i % 5];
                    enrichment.versions.push_back({"4." + std::to_string(2 - i / 3) + "." + std::to_string(i % 3),
                                                   now.addingSeconds(-(9 + 35.0 * i) * 86400.0),
                                                   note ? std::optional<std::string>(note) : std::nullopt});
                }
                const char* bodies[] = {"The radar is the best I have used, and the widgets are lovely. I "
                                        "wish the hourly chart could show the feels-like temperature too.",
                                        "Since the last update the app forgets my second location every "
                                        "morning. Please fix!",
                                        "Accurate, quick and no clutter."};
                for (int i = 0; i < 4; ++i) {
                    AppReview review;
                    review.id = std::to_string(i);
                    review.title = i == 1 ? "Forgets my places" : (i == 2 ? "" : "Best radar around");
                    review.body = bodies[i % 3];
                    review.rating = i == 1 ? 2 : 5;
                    review.userName = "reader" + std::to_string(100 + i);
                    review.date = now.addingSeconds(-(3.0 + 11 * i) * 86400.0);
                    review.isEdited = i == 1;
                    if (i == 1) {
                        review.developerResponse = "Thanks for telling us — 4.2.1 fixes this. Sorry for the trouble!";
                    }
                    enrichment.reviews.push_back(review);
                }
                enrichment.inAppPurchases = {tourPurchase("Pro Monthly", 2.99, "$2.99", "P1M"),
                                             tourPurchase("Pro Yearly", 24.99, "$24.99", "P1Y"),
                                             tourPurchase("Radar History Pack", 4.99, "$4.99", std::nullopt)};
                enrichment.platform.deviceFamilies = {"iphone", "ipad"};
                enrichment.platform.minimumMacOSVersion = "11.0";
                enrichment.platform.isAppleWatchSupported = true;
                enrichment.platform.isSiriSupported = true;
                state->setEnrichment(enrichment);
                state->setPriceHistory({}, {{"Pro Yearly|P1Y", 29.99}});
                state->setPromotionalText("New: lock-screen widgets and county-level severe-weather alerts.");

                window = new QWidget;
                window->setAttribute(Qt::WA_DeleteOnClose);
                window->setWindowTitle(QString::fromStdString(app.trackName));
                state->setParent(window);
                auto* scroll = new QScrollArea(window);
                scroll->setWidgetResizable(true);
                scroll->setFrameShape(QFrame::NoFrame);
                auto* column = new QWidget(scroll);
                auto* layout = new QVBoxLayout(column);
                layout->setContentsMargins(24, 24, 24, 24);
                layout->setSpacing(28);
                for (DetailSection section : sections) {
                    QWidget* view = detailSectionBuilder(section)(*state, tour.app.pageContext(), column);
                    layout->addWidget(view);
                    if (expand) {
                        for (auto* text : view->findChildren<ExpandableText*>()) {
                            text->setExpanded(true);
                        }
                        for (auto* reviews : view->findChildren<ReviewsListView*>()) {
                            reviews->setExpanded(true);
                        }
                    }
                }
                layout->addStretch(1);
                scroll->setWidget(column);
                auto* outer = new QVBoxLayout(window);
                outer->setContentsMargins(0, 0, 0, 0);
                outer->addWidget(scroll);
                window->resize(900, 780);
                window->show();
                Tour::settle();
            },
            [](Tour&) {
                if (window) {
                    window->close();
                }
            }};
}

AppDetailPage* detailPage(Tour& tour)
{
    return qobject_cast<AppDetailPage*>(tour.root().stack().currentPage());
}

// Pushes the fixture library's first app and fills its page with what the loaders find for a
// well-known app: versions, a chart position, a price and rank history and a storefront comparison.
AppDetailPage* openFilledDetailPage(Tour& tour, bool filled)
{
    tour.app.appState().setPendingApp(tourApp(tour));
    waitFor([&tour] { return detailPage(tour) != nullptr; });
    AppDetailPage* page = detailPage(tour);
    // The page's own loaders answer from the fake store first; what the stop fills comes after them.
    QElapsedTimer loading;
    loading.start();
    while (loading.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (page == nullptr || !filled) {
        return page;
    }
    AppDetailState& state = page->state();
    const Date now = Date::now();
    const auto daysAgo = [now](double days) {
        return now.addingSeconds(-days * 86400);
    };
    ITunesApp looked = state.app();
    looked.artistId = 4242;
    state.setLookedUp(looked);
    AppEnrichment enrichment = state.enrichment();
    for (int i = 0; i < 8; ++i) {
        enrichment.versions.push_back({"3." + std::to_string(8 - i), daysAgo(12 + i * 41.0), std::nullopt});
    }
    enrichment.tagline = "Forecasts you can plan a weekend around";
    enrichment.editorialBadge = "Editors' Choice";
    enrichment.chartPosition = ChartPosition{"top-paid", "Weather", 4, "https://apps.apple.com/us/charts/iphone"};
    enrichment.rating = AppRating{4.6, 18250, std::nullopt};
    state.setEnrichment(enrichment);
    state.setPriceHistory({{daysAgo(200), 4.99}, {daysAgo(120), 2.99}, {daysAgo(60), 4.99}, {daysAgo(9), 3.99}}, {});
    state.setSnapshotRanks({{daysAgo(6), 12, "topPaid", std::nullopt},
                            {daysAgo(5), 9, "topPaid", std::nullopt},
                            {daysAgo(4), 7, "topPaid", std::nullopt},
                            {daysAgo(2), 4, "topPaid", std::nullopt},
                            {daysAgo(1), 6, "topPaid", std::nullopt}});
    const auto row = [](const char* code, const char* name, const char* flag, std::optional<double> price,
                        const char* currency) {
        StorefrontPrice entry{{code, name, flag}, price, std::nullopt, std::nullopt, price.has_value()};
        if (price) {
            entry.currency = currency;
        }
        return entry;
    };
    state.setComparison(
        StorefrontComparison{{row("us", "United States", "🇺🇸", 4.99, "USD"),
                              row("gb", "United Kingdom", "🇬🇧", 4.99, "GBP"), row("de", "Germany", "🇩🇪", 5.99, "EUR"),
                              row("fr", "France", "🇫🇷", 4.99, "EUR"), row("ca", "Canada", "🇨🇦", 6.99, "CAD"),
                              row("au", "Australia", "🇦🇺", 7.99, "AUD"), row("jp", "Japan", "🇯🇵", 800, "JPY"),
                              row("in", "India", "🇮🇳", std::nullopt, ""), row("br", "Brazil", "🇧🇷", 24.9, "BRL")}});
    Tour::settle();
    return page;
}

// Scrolls the page so that a section's view is at the top of the window.
void scrollToSection(AppDetailPage* page, const char* section)
{
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("detailScroll"));
    auto* view = page->findChild<QWidget*>(QStringLiteral("section-") + QLatin1String(section));
    if (scroll != nullptr && view != nullptr) {
        scroll->verticalScrollBar()->setValue(view->mapTo(scroll->widget(), QPoint(0, 0)).y() - 12);
    }
    Tour::settle();
}

// What the loaders find for the lower sections of a well-known app: release notes, a description
// with promotional text, a review, a purchase, and the rating's spread.
void fillLowerSections(Tour& tour, AppDetailState& state)
{
    ITunesApp app = state.app();
    app.version = "3.8";
    app.releaseNotes = "Radar loops load twice as fast.\nNew widgets for the lock screen.";
    app.description = "Weather Pro shows the sky above you minute by minute: radar, hourly and ten-day "
                      "forecasts, air quality and pollen.";
    if (!app.sellerName) {
        app.sellerName = tourApp(tour).artistName.value_or("Skies Ltd");
    }
    app.languageCodesISO2A = std::vector<std::string>{"EN", "DE", "FR"};
    app.bundleId = "com.skies.weatherpro";
    state.setLookedUp(app);
    state.setPromotionalText("New: lock-screen widgets.");
    AppEnrichment enrichment = state.enrichment();
    enrichment.rating = AppRating{4.6, 18250, std::vector<int>{310, 150, 900, 3100, 13790}};
    AppReview review;
    review.id = "1";
    review.title = "Best radar around";
    review.body = "The radar is the best I have used, and the widgets are lovely.";
    review.rating = 5;
    review.userName = "reader100";
    review.date = Date::now().addingSeconds(-3 * 86400.0);
    enrichment.reviews = {review};
    enrichment.inAppPurchases = {tourPurchase("Pro Monthly", 2.99, "$2.99", "P1M")};
    state.setEnrichment(enrichment);
    Tour::settle();
}

TourStop detailStop(const QString& name, bool filled, std::function<void(Tour&, AppDetailPage*)> show)
{
    return {name,
            [filled, show = std::move(show)](Tour& tour) {
                if (AppDetailPage* page = openFilledDetailPage(tour, filled)) {
                    show(tour, page);
                }
            },
            [](Tour& tour) {
                delete shownComponent;
                tour.root().stack().clear();
            }};
}

// The tour's own pictures come from the fake store on this machine, which the shared loader refuses.
ImageLoader& tourImages()
{
    static ImageLoader loader([] {
        ArtworkFetcher::Options options;
        options.allowLoopbackHttp = true;
        return std::make_shared<ArtworkFetcher>(options);
    }());
    return loader;
}

std::vector<std::string> tourScreenshots(int count)
{
    const char* base = std::getenv("KORVANE_WEB_URL");
    std::vector<std::string> urls;
    for (int i = 1; i <= count; ++i) {
        urls.push_back(std::string(base ? base : "") + "/tour-shots/" + std::to_string(i) + "/392x696bb.png");
    }
    return urls;
}

EditorialStory tourStory(std::string id, std::string label, std::string title, std::optional<std::string> tagline,
                         std::optional<std::string> artwork, std::string colour)
{
    EditorialStory story;
    story.id = std::move(id);
    story.label = std::move(label);
    story.title = std::move(title);
    story.tagline = std::move(tagline);
    story.url = "https://apps.example.com/story/" + story.id;
    story.artworkTemplate = std::move(artwork);
    story.backgroundHex = std::move(colour);
    return story;
}

// The app page's screenshot strip and featured stories in a window of their own: a Mac page for an
// iPhone app, so its iPhone screenshots stand in, and three stories (one with artwork).
TourStop detailMediaStop()
{
    static QPointer<QWidget> window;
    return {QStringLiteral("detail-screenshots-featured"),
            [](Tour& tour) {
                window = new QWidget;
                window->setAttribute(Qt::WA_DeleteOnClose);
                window->setWindowTitle(QStringLiteral("App page sections"));
                ITunesApp app = tourApp(tour);
                app.kind = "software";
                app.screenshotUrls = tourScreenshots(6);
                auto* state = new AppDetailState(app, std::string("us"), Platform::mac, tour.app.appState(), window);
                state->setScrapedScreenshots({});
                const char* base = std::getenv("KORVANE_WEB_URL");
                state->setEditorialStories(
                    {tourStory("1", "APPS WE LOVE", "Forecasts you can actually plan around",
                               "Our favourite weather apps this season",
                               std::string(base ? base : "") + "/tour-story/{w}x{h}{c}.{f}", "#2A4D69"),
                     tourStory("2", "", "Stay dry on your commute", "Rain alerts that arrive before the rain",
                               std::nullopt, "#4B86B4"),
                     tourStory("3", "THE DAILY LIST", "Apps for storm chasers", std::nullopt, std::nullopt, "#zz")});
                auto* column = new QVBoxLayout(window);
                column->setContentsMargins(24, 24, 24, 24);
                column->setSpacing(28);
                column->addWidget(new ScreenshotsSection(*state, tourImages(), window));
                column->addWidget(new FeaturedStoriesSection(*state, tourImages(), window));
                column->addStretch(1);
                window->resize(1000, 760);
                window->show();
                waitFor([] { return tourImages().inFlightCount() == 0; });
            },
            [](Tour&) {
                if (window) {
                    window->close();
                }
            }};
}

// The screenshot window on its second screenshot after a save, then zoomed in.
TourStop screenshotViewerStop(const QString& name, int zoomSteps)
{
    return {
        name,
        [zoomSteps](Tour& tour) {
            ScreenshotViewer* viewer =
                ScreenshotWindows::open({1, tourScreenshots(5), tourApp(tour).trackName}, tourImages());
            viewer->move(0, 0);
            for (int i = 0; i < zoomSteps; ++i) {
                viewer->zoomBy(ScreenshotZoom::kZoomInFactor);
            }
            if (zoomSteps == 0) {
                viewer->showStatus(ScreenshotSaveResult::saved(5));
            }
            waitFor([] { return tourImages().inFlightCount() == 0; });
        },
        [](Tour& tour) {
            if (ScreenshotViewer* viewer = ScreenshotWindows::find({1, tourScreenshots(5), tourApp(tour).trackName})) {
                viewer->close();
            }
        }};
}

// The first app of the library as its developer's, with two more of the developer's apps beside it
// and a bundle that holds it, a second app and one the store did not look up.
void fillDeveloperSections(Tour& tour, AppDetailPage& page)
{
    std::vector<ITunesApp> others(tour.apps.begin() + 1, tour.apps.end());
    page.state().setDeveloperApps(others);
    AppBundleInfo bundle;
    bundle.id = 1900009000;
    bundle.name = "Quiet Harbor Essentials";
    bundle.sellerName = "Quiet Harbor Software";
    bundle.genreName = "Productivity";
    bundle.price = 4.99;
    bundle.formattedPrice = "$4.99";
    bundle.regularFormattedPrice = "$6.97";
    bundle.currency = "USD";
    bundle.storeURL = "https://apps.apple.com/us/app-bundle/quiet-harbor-essentials/id1900009000";
    std::unordered_map<std::int64_t, ITunesApp> members;
    for (const ITunesApp& app : tour.apps) {
        if (app.trackName == "Harbor Scan" || app.trackId == page.state().app().trackId) {
            bundle.members.push_back({app.trackId, app.trackName});
            members.emplace(app.trackId, app);
        }
    }
    bundle.members.push_back({1900000099, "Harbor Sync"});
    AppBundleInfo pending = bundle;
    pending.id = 1900009001;
    pending.name = "Quiet Harbor Complete";
    pending.price = 3.99;
    pending.formattedPrice = "$3.99";
    pending.regularFormattedPrice = "$5.98";
    pending.members.pop_back();
    page.state().setBundles({pending, bundle}, members);
}

} // namespace

// A page's Filters button opened, as a user opens it: the form over the page's results.
TourStop filterFormStop(const QString& name, std::function<FilterBar*(Tour&)> showPage)
{
    return {name,
            [showPage = std::move(showPage)](Tour& tour) {
                if (FilterBar* bar = showPage(tour)) {
                    bar->filtersButton()->click();
                }
            },
            [](Tour& tour) {
                for (FilterBar* bar : tour.window.findChildren<FilterBar*>()) {
                    if (bar->isFilterPopoverOpen()) {
                        bar->toggleFilterPopover();
                    }
                }
            }};
}

// Where the first item that has the mark paints it.
std::optional<QPointF> firstMark(AppResultsView& results, ItemMarkArea::Mark mark)
{
    for (int row = 0; row < results.model().rowCount(); ++row) {
        for (const ItemMarkArea& area : results.markAreas(row)) {
            if (area.mark == mark) {
                return area.rect.center();
            }
        }
    }
    return std::nullopt;
}

// Rests the pointer on the first mark of that kind until its help shows.
void hoverMark(AppResultsView& results, ItemMarkArea::Mark mark)
{
    if (const auto at = firstMark(results, mark)) {
        QWidget* viewport = results.listView()->viewport();
        QHelpEvent hover(QEvent::ToolTip, at->toPoint(), viewport->mapToGlobal(at->toPoint()));
        QCoreApplication::sendEvent(viewport, &hover);
    }
}

// Clicks the purchase dot of the first item that has one, as a pointer would.
void clickPurchaseDot(AppResultsView& results)
{
    if (const auto at = firstMark(results, ItemMarkArea::Mark::purchaseDot)) {
        QWidget* viewport = results.listView()->viewport();
        const QPointF global = viewport->mapToGlobal(*at);
        QMouseEvent press(QEvent::MouseButtonPress, *at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, *at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
    }
}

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
    stops.push_back(filterFormStop(QStringLiteral("charts-filter-form"), [](Tour& tour) -> FilterBar* {
        tour.app.appState().setSidebarSelection(SidebarItem::charts);
        waitForCharts(tour);
        ChartsPage* page = chartsPage(tour);
        return page != nullptr ? &page->filterBar() : nullptr;
    }));
    // The purchase dot of a list row opens the app's purchase details, not the app.
    stops.push_back({QStringLiteral("charts-purchase-popover"),
                     [](Tour& tour) {
                         tour.app.appState().setSidebarSelection(SidebarItem::charts);
                         tour.app.appState().setResultsLayout(ResultsLayout::list);
                         waitForCharts(tour);
                         if (ChartsPage* page = chartsPage(tour)) {
                             clickPurchaseDot(page->results());
                             waitFor([page] {
                                 const auto* popover = page->results().purchasePopover();
                                 return popover != nullptr && !popover->isLoading();
                             });
                         }
                     },
                     [](Tour& tour) {
                         if (ChartsPage* page = chartsPage(tour); page && page->results().purchasePopover()) {
                             page->results().purchasePopover()->close();
                         }
                         tour.app.appState().setResultsLayout(ResultsLayout::grid);
                     }});
    // The help text of a painted mark: the purchase dot's, in a list row.
    stops.push_back({QStringLiteral("charts-mark-help"),
                     [](Tour& tour) {
                         tour.app.appState().setSidebarSelection(SidebarItem::charts);
                         tour.app.appState().setResultsLayout(ResultsLayout::list);
                         waitForCharts(tour);
                         if (ChartsPage* page = chartsPage(tour)) {
                             hoverMark(page->results(), ItemMarkArea::Mark::purchaseDot);
                             waitFor([] { return QToolTip::isVisible(); });
                         }
                     },
                     [](Tour& tour) {
                         QToolTip::hideText();
                         tour.app.appState().setResultsLayout(ResultsLayout::grid);
                     }});
    stops.push_back(chartsStop(QStringLiteral("charts-mac-error"),
                               [](Tour& tour) { tour.app.appState().setPlatform(Platform::mac); }));

    stops.push_back(filterFormStop(QStringLiteral("deals-filter-form"), [](Tour& tour) -> FilterBar* {
        tour.app.appState().setSidebarSelection(SidebarItem::deals);
        waitForDeals(tour);
        DealsPage* page = dealsPage(tour);
        return page != nullptr ? &page->filterBar() : nullptr;
    }));
    // The deals page's other states: a search and a platform that hide every deal, a storefront the
    // published prices do not cover, its borrowed neighbour, and a covered storefront without deals.
    stops.push_back(dealsStop(QStringLiteral("deals-no-matches"),
                              [](Tour&, DealsPage& page) { page.setQuery(QStringLiteral("Zeppelin")); }));
    stops.push_back(dealsStop(QStringLiteral("deals-no-mac-deals"),
                              [](Tour&, DealsPage& page) { page.setDealPlatform(DealPlatform::mac); }));
    stops.push_back(dealsStop(QStringLiteral("deals-not-collected"),
                              [](Tour& tour, DealsPage&) { tour.app.appState().setCountry("fr"); }));
    stops.push_back(dealsStop(QStringLiteral("deals-borrowed"), [](Tour& tour, DealsPage& page) {
        tour.app.appState().setCountry("fr");
        waitForDeals(tour);
        page.borrowStorefront("us");
        waitFor([&page] { return page.loader().borrowedFrom().has_value(); });
    }));
    stops.push_back(dealsStop(QStringLiteral("deals-no-deals-yet"),
                              [](Tour& tour, DealsPage&) { tour.app.appState().setCountry("de"); }));

    // My Apps grouped, narrowed to nothing, after a scan, and without any app.
    stops.push_back(myAppsStop(QStringLiteral("my-apps-by-developer"), [](Tour& tour, MyAppsPage&) {
        tour.app.appState().defaults().set(SettingsKeys::myAppsGrouping.key, std::string("developer"));
    }));
    stops.push_back(myAppsStop(QStringLiteral("my-apps-updates-on-mac"), [](Tour&, MyAppsPage& page) {
        OwnedFilters filters;
        filters.status = OwnedFilters::StatusFilter::updates;
        filters.platform = OwnedFilters::PlatformFilter::mac;
        page.setFilters(filters);
    }));
    stops.push_back(myAppsStop(QStringLiteral("my-apps-no-matches"),
                               [](Tour&, MyAppsPage& page) { page.setSearch(QStringLiteral("zzz")); }));
    stops.push_back(myAppsStop(QStringLiteral("my-apps-scan-complete"), [](Tour& tour, MyAppsPage& page) {
        ScanSummary summary;
        summary.scanned = 17;
        summary.matched = 3;
        summary.added = 2;
        summary.updatedExisting = 1;
        for (int i = 1; i <= 14; ++i) {
            summary.unmatchedNames.push_back("Homebrewed Tool " + std::to_string(i));
        }
        tour.app.services().myApps().setLastSummary(summary);
        page.showScanOutcome();
    }));
    stops.push_back(
        {QStringLiteral("my-apps-empty"),
         [](Tour& tour) {
             ModelContext& context = tour.app.store().mainContext();
             setAsideOwnedApps = context.fetch<OwnedApp>();
             for (const OwnedApp& app : setAsideOwnedApps) {
                 context.remove(app);
             }
             context.save();
             tour.app.appState().setSidebarSelection(SidebarItem::myApps);
             waitFor([&tour] { return myAppsPage(tour) != nullptr && myAppsPage(tour)->shownContent() == "empty"; });
         },
         [](Tour& tour) {
             ModelContext& context = tour.app.store().mainContext();
             for (OwnedApp app : setAsideOwnedApps) {
                 app.id = RecordId::temporary();
                 context.insert(app);
             }
             context.save();
         }});

    // The alert settings of the first watched app, over the watchlist.
    stops.push_back({QStringLiteral("watchlist-alert-settings"),
                     [](Tour& tour) { openFirstRowEntry(tour, QStringLiteral("Configure Alerts…")); },
                     [](Tour& tour) {
                         closeSheets<AlertSettingsSheet>(tour);
                     }});

    // The storefront move of the first watched app: another storefront picked, then refused
    // because the app is watched there already.
    stops.push_back({QStringLiteral("watchlist-move-storefront"),
                     [](Tour& tour) {
                         openFirstRowEntry(tour, QStringLiteral("Move to Storefront…"));
                         for (auto* sheet : tour.window.findChildren<MoveStorefrontSheet*>()) {
                             if (sheet->isVisible()) {
                                 sheet->setTarget("gb");
                             }
                         }
                     },
                     [](Tour& tour) {
                         closeSheets<MoveStorefrontSheet>(tour);
                     }});
    stops.push_back({QStringLiteral("watchlist-move-refused"),
                     [](Tour& tour) {
                         const std::optional<WatchedApp> first =
                             openFirstRowEntry(tour, QStringLiteral("Move to Storefront…"));
                         if (!first) {
                             return;
                         }
                         toggleWatched(tour, *first, "gb");
                         for (auto* sheet : tour.window.findChildren<MoveStorefrontSheet*>()) {
                             if (sheet->isVisible()) {
                                 sheet->setTarget("gb");
                                 sheet->move();
                                 waitFor([sheet] { return !sheet->errorMessage().isEmpty(); });
                             }
                         }
                     },
                     [](Tour& tour) {
                         for (auto* sheet : tour.window.findChildren<MoveStorefrontSheet*>()) {
                             // The app watched for the picture is taken off again.
                             if (sheet->isVisible()) {
                                 toggleWatched(tour, sheet->app(), "gb");
                             }
                         }
                         closeSheets<MoveStorefrontSheet>(tour);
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

    // Three apps side by side, and the page of all reviews of the first one, filtered.
    stops.push_back({QStringLiteral("compare-four-apps"),
                     [](Tour& tour) {
                         // Beside the three staged at start: the first app again in another storefront.
                         AppState& state = tour.app.appState();
                         state.toggleCompare(tour.apps.front(), Platform::iphone, "gb");
                         state.setSidebarSelection(SidebarItem::compare);
                         auto* page = qobject_cast<ComparePage*>(tour.root().stack().root());
                         waitFor([page] { return page != nullptr && page->purchases().size() == 4; });
                         waitFor([page] { return page != nullptr && !page->isLoadingPurchases(); });
                     },
                     [](Tour& tour) {
                         tour.app.appState().toggleCompare(tour.apps.front(), Platform::iphone, "gb");
                     }});
    for (const auto& [name, rating] :
         {std::pair{QStringLiteral("all-reviews"), 0}, std::pair{QStringLiteral("all-reviews-five-stars"), 5}}) {
        stops.push_back({name,
                         [rating = rating](Tour& tour) {
                             const ITunesApp& app = tour.apps.front();
                             tour.root().stack().push(ReviewsRef{app.trackId, app.trackName, "us", Platform::iphone});
                             auto* page = qobject_cast<AllReviewsPage*>(tour.root().stack().currentPage());
                             waitFor([page] { return page != nullptr && !page->reviews().empty(); });
                             if (page != nullptr && rating > 0) {
                                 page->setRatingFilter(rating);
                             }
                         },
                         [](Tour& tour) {
                             tour.root().stack().clear();
                         }});
    }
    // The collections page with a note being written, its add-apps sheet with results, its own
    // prompt, the export menu, and the prompt of the collection menu over any page.
    const auto collectionsPage = [](Tour& tour) {
        tour.app.appState().setSidebarSelection(SidebarItem::collections);
        Tour::settle();
        return qobject_cast<CollectionsPage*>(tour.root().stack().root());
    };
    stops.push_back({QStringLiteral("collections-note"),
                     [collectionsPage](Tour& tour) {
                         CollectionsPage* page = collectionsPage(tour);
                         QListView& list = page->detail().list();
                         if (list.model()->rowCount() > 0) {
                             list.setCurrentIndex(list.model()->index(0, 0));
                             list.edit(list.currentIndex());
                             if (auto* editor = list.findChild<QPlainTextEdit*>()) {
                                 editor->setPlainText(QStringLiteral("Try the new sync before the trip."));
                             }
                         }
                     },
                     [](Tour& tour) {
                         if (auto* page = tour.window.findChild<CollectionsPage*>()) {
                             page->detail().list().setCurrentIndex({});
                         }
                     }});
    stops.push_back({QStringLiteral("collections-add-apps"),
                     [collectionsPage](Tour& tour) {
                         collectionsPage(tour)->addApps();
                         Tour::settle();
                         if (auto* sheet = tour.window.findChild<AddAppsSheet*>()) {
                             sheet->searchField().lineEdit()->setText(QStringLiteral("notes"));
                             waitFor(
                                 [sheet] { return sheet->search().hasSearched() && !sheet->search().isSearching(); });
                         }
                     },
                     [](Tour& tour) {
                         if (auto* page = tour.window.findChild<CollectionsPage*>()) {
                             page->addAppsSheet().dismiss();
                         }
                     }});
    stops.push_back({QStringLiteral("collections-new-collection"),
                     [collectionsPage](Tour& tour) { collectionsPage(tour)->newCollection(); },
                     [](Tour& tour) {
                         if (auto* page = tour.window.findChild<CollectionsPage*>(); page && page->namePrompt()) {
                             page->namePrompt()->reject();
                         }
                     }});
    stops.push_back({QStringLiteral("collections-export-menu"),
                     [collectionsPage](Tour& tour) {
                         CollectionDetailView& detail = collectionsPage(tour)->detail();
                         detail.exportMenu().popup(
                             detail.exportButton().mapToGlobal(QPoint(0, detail.exportButton().height())));
                     },
                     [](Tour& tour) {
                         if (auto* page = tour.window.findChild<CollectionsPage*>()) {
                             page->detail().exportMenu().hide();
                         }
                     }});
    stops.push_back({QStringLiteral("new-collection-prompt"),
                     [](Tour& tour) {
                         tour.app.appState().setSidebarSelection(SidebarItem::charts);
                         Tour::settle();
                         tour.app.appState().setCollectionPromptApp(tour.apps.front());
                     },
                     [](Tour& tour) {
                         tour.app.appState().setCollectionPromptApp(std::nullopt);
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
                         popUpDetailMenu(tour, QStringLiteral("shareMenu"));
                     },
                     closeDetailWindows});
    // The toolbar's collection menu: the collections made by the stops above, then "New Collection…".
    stops.push_back({QStringLiteral("detail-collection-menu"),
                     [](Tour& tour) {
                         openDetailTabs(tour);
                         popUpDetailMenu(tour, QStringLiteral("addToCollectionMenu"));
                     },
                     closeDetailWindows});

    // A developer's page, opened from an app page's "See All".
    stops.push_back({QStringLiteral("developer-page"),
                     [](Tour& tour) {
                         tour.root().stack().push(DeveloperRef{1900, "Quiet Harbor Software"});
                         // By now the tour has used up the search service's window of 15 requests a minute,
                         // so the developer's lookup may wait for most of a minute.
                         waitFor(
                             [&tour] {
                                 auto* page = qobject_cast<DeveloperPage*>(tour.root().stack().currentPage());
                                 return page != nullptr && !page->loader().isLoading() &&
                                        (!page->loader().apps().empty() || page->loader().errorMessage());
                             },
                             70000);
                     },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});
    // An app page scrolled down to the bundles that hold the app and the developer's other apps.
    stops.push_back({QStringLiteral("app-page-developer-sections"),
                     [](Tour& tour) {
                         ITunesApp app = tour.apps.front();
                         app.artistId = 1900;
                         app.kind = "mac-software";
                         tour.app.appState().setPendingApp(app);
                         Tour::settle();
                         auto* page = qobject_cast<AppDetailPage*>(tour.root().stack().currentPage());
                         if (page == nullptr) {
                             return;
                         }
                         fillDeveloperSections(tour, *page);
                         Tour::settle();
                         auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("detailScroll"));
                         if (auto* section = page->findChild<BundlesSection*>(); scroll && section) {
                             scroll->verticalScrollBar()->setValue(section->mapTo(scroll->widget(), QPoint()).y() - 16);
                         }
                     },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});
    // The context menu of a tile of the developer's other apps, with its collections submenu open.
    stops.push_back({QStringLiteral("app-page-tile-context-menu"),
                     [](Tour& tour) {
                         ITunesApp app = tour.apps.front();
                         app.artistId = 1900;
                         tour.app.appState().setPendingApp(app);
                         Tour::settle();
                         auto* page = qobject_cast<AppDetailPage*>(tour.root().stack().currentPage());
                         if (page == nullptr) {
                             return;
                         }
                         fillDeveloperSections(tour, *page);
                         Tour::settle();
                         auto* strip = page->findChild<MoreByDeveloperSection*>();
                         auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("detailScroll"));
                         if (strip == nullptr || scroll == nullptr) {
                             return;
                         }
                         scroll->verticalScrollBar()->setValue(strip->mapTo(scroll->widget(), QPoint()).y() - 16);
                         Tour::settle();
                         QListView* tiles = strip->listView();
                         auto* menu = new QMenu(page);
                         strip->fillContextMenu(*menu, 0);
                         const QRect tile = tiles->visualRect(tiles->model()->index(0, 0));
                         menu->popup(tiles->viewport()->mapToGlobal(tile.center()));
                         for (QAction* action : menu->actions()) {
                             if (action->menu() != nullptr) {
                                 menu->setActiveAction(action);
                                 action->menu()->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
                             }
                         }
                         QTimer::singleShot(0, menu, [menu] {
                             menu->raise();
                             for (QAction* action : menu->actions()) {
                                 if (action->menu() != nullptr) {
                                     action->menu()->raise();
                                 }
                             }
                         });
                     },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});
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
    stops.push_back(filterFormStop(QStringLiteral("search-filter-form"), [](Tour& tour) -> FilterBar* {
        searchFor(tour, QStringLiteral("notes"));
        auto* page = tour.window.findChild<SearchPage*>();
        return page != nullptr ? &page->filterBar() : nullptr;
    }));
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
                     {}});
    // The saved search run from its row: the search page with the saved query in its field.
    stops.push_back({QStringLiteral("saved-search-run"),
                     [](Tour& tour) {
                         auto* saved = tour.window.findChild<SavedSearchesPage*>();
                         if (saved == nullptr) {
                             return;
                         }
                         for (int row = 0; row < saved->model().rowCount(); ++row) {
                             if (saved->model().savedSearch(row) != nullptr) {
                                 saved->activate(row);
                                 break;
                             }
                         }
                         Tour::settle();
                         if (auto* page = tour.window.findChild<SearchPage*>()) {
                             waitFor(
                                 [page] { return page->pipeline().hasSearched() && !page->pipeline().isSearching(); });
                         }
                     },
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
    stops.push_back(detailMediaStop());
    stops.push_back(screenshotViewerStop(QStringLiteral("screenshot-viewer"), 0));
    stops.push_back(screenshotViewerStop(QStringLiteral("screenshot-viewer-zoomed"), 2));
    for (ResultsLayout layout : kAllResultsLayouts) {
        stops.push_back(resultsStop(layout));
    }
    // The detail page's lower half.
    stops.push_back(detailLowerStop(
        QStringLiteral("detail-releases-ratings"),
        {DetailSection::whatsNew, DetailSection::versionHistory, DetailSection::ratings, DetailSection::reviews},
        false));
    stops.push_back(detailLowerStop(QStringLiteral("detail-reviews-expanded"),
                                    {DetailSection::reviews, DetailSection::whatsNew}, true));
    stops.push_back(detailLowerStop(
        QStringLiteral("detail-purchases-information"),
        {DetailSection::inAppPurchases, DetailSection::description, DetailSection::information}, false));
    // Shared components that pages open over themselves.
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
    // The detail page's platform and links blocks, as the information section places them.
    stops.push_back({QStringLiteral("detail-platform-links"),
                     [](Tour& tour) {
                         PlatformInfo info;
                         info.deviceFamilies = {"iphone", "ipad", "mac", "homepod"};
                         info.requirements = "Requires iOS 16.0 or later.";
                         info.runsOnAppleSilicon = true;
                         info.minimumMacOSVersion = "13.0";
                         info.isGameCenterEnabled = true;
                         info.supportsGameController = true;
                         ITunesApp app = tourApp(tour);
                         app.sellerUrl = "https://example.com/";
                         app.artistViewUrl = "https://apps.apple.com/us/developer/id1";
                         app.trackViewUrl = "https://apps.apple.com/us/app/id1";
                         auto* frame = new QFrame(&tour.window, Qt::Popup);
                         frame->setFrameShape(QFrame::StyledPanel);
                         frame->setMinimumWidth(420);
                         auto* layout = new QVBoxLayout(frame);
                         layout->setContentsMargins(16, 16, 16, 16);
                         layout->setSpacing(16);
                         layout->addWidget(new PlatformInfoBlock(info, false, frame));
                         layout->addWidget(new AppLinksBlock(AppLinksBlock::links(app), frame));
                         popUpOverWindow(tour, frame);
                     },
                     closeComponent});
    // An app's report exported as Markdown: the save dialog with the proposed name.
    stops.push_back({QStringLiteral("report-export-dialog"),
                     [](Tour& tour) {
                         const QString name = QString::fromStdString(
                             AppReportExporter::fileName(tourApp(tour).trackName, AppReportExporter::Format::markdown));
                         QFileDialog* dialog = DetailReportActions::makeSaveDialog(&tour.window, name,
                                                                                   AppReportExporter::Format::markdown);
                         dialog->setOption(QFileDialog::DontUseNativeDialog);
                         dialog->setAttribute(Qt::WA_DeleteOnClose);
                         dialog->open();
                         shownComponent = dialog;
                     },
                     closeComponent});
    // "Print…" of an app's report: the print dialog over the window.
    stops.push_back({QStringLiteral("report-print-dialog"),
                     [](Tour& tour) {
                         static QPrinter printer(QPrinter::HighResolution);
                         printer.setDocName(QString::fromStdString(tourApp(tour).trackName));
                         auto* dialog = new QPrintDialog(&printer, &tour.window);
                         dialog->setAttribute(Qt::WA_DeleteOnClose);
                         dialog->open();
                         shownComponent = dialog;
                     },
                     closeComponent});
    // The app detail page: the header on top, then the history and storefront sections, first as a
    // page knows nothing yet, then filled.
    stops.push_back(detailStop(QStringLiteral("detail-top-new"), false, [](Tour&, AppDetailPage*) {}));
    stops.push_back(detailStop(QStringLiteral("detail-lower"), true, [](Tour& tour, AppDetailPage* page) {
        fillLowerSections(tour, page->state());
        scrollToSection(page, "whatsNew");
    }));
    stops.push_back(detailStop(QStringLiteral("detail-history-new"), false,
                               [](Tour&, AppDetailPage* page) { scrollToSection(page, "priceHistory"); }));
    stops.push_back(detailStop(QStringLiteral("detail-top"), true, [](Tour&, AppDetailPage*) {}));
    stops.push_back(detailStop(QStringLiteral("detail-history"), true,
                               [](Tour&, AppDetailPage* page) { scrollToSection(page, "priceHistory"); }));
    stops.push_back(detailStop(QStringLiteral("detail-storefronts"), true,
                               [](Tour&, AppDetailPage* page) { scrollToSection(page, "storefrontComparison"); }));
    stops.push_back(detailStop(QStringLiteral("detail-maintenance-popover"), true, [](Tour&, AppDetailPage* page) {
        if (auto* header = page->findChild<DetailHeader*>(); header && header->maintenanceBadge()) {
            header->maintenanceBadge()->click();
            shownComponent = header->maintenanceBadge()->popover();
        }
    }));
    stops.push_back(detailStop(QStringLiteral("detail-price-table"), true, [](Tour&, AppDetailPage* page) {
        if (auto* section = page->findChild<PriceHistorySection*>()) {
            section->showDetails();
            shownComponent = section->sheet();
        }
    }));
    return stops;
}

} // namespace korvane::tour
