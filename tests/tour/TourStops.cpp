#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/TrayIcon.h"
#include "tour/ScreenshotTour.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"
#include "views/shell/SheetPresenter.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QMenu>
#include <QWidget>
#include <memory>

namespace korvane::tour {

namespace {

TourStop sheetStop(const QString& name, SheetKind kind, std::function<void(Tour&)> show)
{
    return {name, std::move(show), [kind](Tour& tour) {
                tour.root().sheet(kind).dismiss();
            }};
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

    stops.push_back({QStringLiteral("quick-search"), [](Tour& tour) { emit tour.app.appSignals().focusQuickSearch(); },
                     [](Tour& tour) {
                         tour.root().setShowQuickSearch(false);
                     }});
    stops.push_back(sheetStop(QStringLiteral("whats-new"), SheetKind::whatsNew,
                              [](Tour& tour) { emit tour.app.appSignals().showWhatsNew(); }));
    stops.push_back(sheetStop(QStringLiteral("about"), SheetKind::about,
                              [](Tour& tour) { tour.app.appState().setShowAbout(true); }));
    stops.push_back({QStringLiteral("settings"), [](Tour& tour) { tour.app.showSettings(); },
                     [](Tour& tour) {
                         if (QWidget* settings = tour.app.settingsWindow()) {
                             settings->close();
                         }
                     }});
    return stops;
}

} // namespace korvane::tour
