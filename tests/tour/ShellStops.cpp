/*
 * Builds two families of tour stops: one starts on the onboarding sheet and visits the sidebar's
 * destinations at the tour's size and again at the window's minimum size, the other opens the
 * application's sheets and its settings window. Many stops are generated by looping over
 * Destinations::standard() and SettingsView::tabs(), so a destination or tab added there gains its
 * stop without a change here. A sheet opens through a signal, a state flag or a stored default and
 * is dismissed on leaving, while the settings stops share one closing step. The steps run long
 * after the loops have ended, so they hold their loop values by copy.
 */
#include "app/AppDefaults.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "components/SheetPresenter.h"
#include "platform/SettingsKeys.h"
#include "tour/TourSupport.h"
#include "views/onboarding/OnboardingView.h"
#include "views/settings/SettingsView.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/OverlayContent.h"
#include "views/shell/RootView.h"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace korvane::tour {

namespace {

// The leaving step of the settings stops. It does nothing without a settings window, so a stop
// whose window did not open can still be left.
void closeSettings(Tour& tour)
{
    if (QWidget* settings = tour.app.settingsWindow()) {
        settings->close();
    }
}

// Adds the leaving step to a sheet's stop, so callers give only the way it opens. The kind has to
// be the sheet that `show` brings up, or that sheet stays over the window during the next stop.
TourStop sheetStop(const QString& name, SheetKind kind, std::function<void(Tour&)> show)
{
    return {name, std::move(show), [kind](Tour& tour) {
                tour.root().sheet(kind).dismiss();
            }};
}

} // namespace

// The first start's onboarding and every destination of the sidebar.
std::vector<TourStop> shellStops()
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
    // And each in the smallest window: every control keeps its label whole.
    for (const auto& destination : Destinations::standard().rows()) {
        // The prefix keeps these names apart from the stops above, which use the same raw values.
        stops.push_back({QStringLiteral("narrow-") + QString::fromUtf8(rawValue(destination.item)),
                         [item = destination.item](Tour& tour) {
                             // The window shrinks before the page is chosen, so the page is laid
                             // out at the smallest size from the start.
                             tour.window.resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
                             tour.app.appState().setSidebarSelection(item);
                         },
                         [](Tour& tour) {
                             tour.window.resize(kTourWindowSize);
                         }});
    }
    return stops;
}

// The sheets the application opens over the window, and the settings window on each tab.
std::vector<TourStop> sheetStops()
{
    std::vector<TourStop> stops;
    stops.push_back(sheetStop(QStringLiteral("whats-new"), SheetKind::whatsNew,
                              [](Tour& tour) { emit tour.app.appSignals().showWhatsNew(); }));
    stops.push_back(sheetStop(QStringLiteral("about"), SheetKind::about,
                              [](Tour& tour) { tour.app.appState().setShowAbout(true); }));
    // The onboarding's store and watch steps.
    for (const auto& [name, steps] :
         {std::pair{QStringLiteral("onboarding-store"), 1}, std::pair{QStringLiteral("onboarding-watch"), 3}}) {
        // The number counts calls of advance from the first step: one call for the store's
        // picture, three for the watch step's.
        stops.push_back(sheetStop(name, SheetKind::onboarding, [steps = steps](Tour& tour) {
            // Clearing the stored flag brings the onboarding back, and settling gives its sheet
            // time to open before the dialog is asked for.
            tour.app.defaults().setBoolean(SettingsKeys::hasOnboarded.key, false);
            Tour::settle();
            QDialog* dialog = tour.root().sheet(SheetKind::onboarding).dialog();
            auto* onboarding = dialog != nullptr ? dialog->findChild<OnboardingView*>() : nullptr;
            for (int i = 0; onboarding != nullptr && i < steps; ++i) {
                onboarding->advance();
            }
            // The watch step shows its placeholders until the chart's apps are in.
            if (onboarding != nullptr && onboarding->step() == OnboardingView::Step::watch) {
                // Seventy seconds in place of the usual thirty, as both the loading and the
                // suggestions have to be in.
                waitFor([onboarding] { return !onboarding->isLoading() && !onboarding->suggestions().empty(); }, 70000);
            }
        }));
    }
    // The settings window on each of its tabs.
    for (const auto& tab : SettingsView::tabs()) {
        stops.push_back({QStringLiteral("settings-") + QLatin1String(tab.tag),
                         [tag = tab.tag](Tour& tour) {
                             // showSettings takes no tab, so the tab is written to the defaults
                             // before the window is shown.
                             tour.app.defaults().set(SettingsKeys::settingsTab.key, tag);
                             tour.app.showSettings();
                         },
                         closeSettings});
    }
    // The General tab scrolls: its lower sections too.
    stops.push_back({QStringLiteral("settings-general-lower"),
                     [](Tour& tour) {
                         // The first tab's tag serves twice: as the stored tab to open, and below
                         // as the object name that finds its scroll area.
                         tour.app.defaults().set(SettingsKeys::settingsTab.key, SettingsView::tabs().front().tag);
                         tour.app.showSettings();
                         // The scroll bar's maximum is known once the window has been laid out;
                         // read earlier, it could still be 0 and nothing would scroll.
                         Tour::settle();
                         QWidget* settings = tour.app.settingsWindow();
                         auto* general =
                             settings != nullptr
                                 ? settings->findChild<QScrollArea*>(QLatin1String(SettingsView::tabs().front().tag))
                                 : nullptr;
                         if (general != nullptr) {
                             general->verticalScrollBar()->setValue(general->verticalScrollBar()->maximum());
                         }
                     },
                     closeSettings});
    return stops;
}

} // namespace korvane::tour
