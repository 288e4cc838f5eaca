#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/PageContext.h"
#include "components/AppResultsView.h"
#include "components/FilterBar.h"
#include "components/FilterForm.h"
#include "components/HistoryDetailSheet.h"
#include "components/PurchaseDetailsPopover.h"
#include "platform/SettingsKeys.h"
#include "tour/ScreenshotTour.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/SettingsView.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"
#include "views/shell/SheetPresenter.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace korvane::tour {

namespace {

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

    // A pushed app page, above the current destination.
    stops.push_back({QStringLiteral("app-page"),
                     [](Tour& tour) { tour.app.appState().setPendingApp(tour.apps.front()); },
                     [](Tour& tour) {
                         tour.root().stack().clear();
                     }});

    stops.push_back({QStringLiteral("quick-search"), [](Tour& tour) { emit tour.app.appSignals().focusQuickSearch(); },
                     [](Tour& tour) {
                         tour.root().setShowQuickSearch(false);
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
