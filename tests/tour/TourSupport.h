#pragma once

#include "models/InAppPurchase.h"
#include "tour/ScreenshotTour.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace korvane {

class AppDetailPage;
class FilterBar;

namespace tour {

// What the stops of every screen family share.

/// Runs the event loop until the condition holds or the patience (thirty seconds unless told) ran out;
/// a wait that runs out is kept in `timedOutWaits`, under the stop that waited, and fails the tour.
/// The patience outlasts the store clients' retries of a failed request and a busy machine: only a
/// state that never comes uses it up.
void waitFor(const std::function<bool()>& condition, qint64 patienceMs = 30000);

/// The stop being entered or left, for naming a wait that ran out.
extern std::string currentStop;
/// The stops whose waits ran out, one for each wait.
extern std::vector<std::string> timedOutWaits;

/// The shared component shown over the window by the current stop; `closeComponent` deletes it.
extern QPointer<QWidget> shownComponent;
void closeComponent(Tour&);

/// Shows a component as a pop-up under the top middle of the window, where a toolbar button would be.
void popUpOverWindow(Tour& tour, QWidget* popup);

/// The fixture library's first app, always with a name.
ITunesApp tourApp(const Tour& tour);
InAppPurchase tourPurchase(std::string name, double price, std::string formatted, std::optional<std::string> period);

/// Scrolls the app page so that the view of a section (its raw name) is at the top of the window.
void scrollToSection(AppDetailPage* page, const char* section);

/// A page's Filters button opened, as a user opens it: the form over the page's results.
TourStop filterFormStop(const QString& name, std::function<FilterBar*(Tour&)> showPage);

// Each screen family's stops, in the order the tour takes them (see `tourStops`).
std::vector<TourStop> shellStops();
std::vector<TourStop> chartsAndDealsStops();
std::vector<TourStop> libraryStops();
std::vector<TourStop> compareAndCollectionsStops();
std::vector<TourStop> detailWindowStops();
std::vector<TourStop> searchStops();
std::vector<TourStop> sheetStops();
std::vector<TourStop> componentStops();
std::vector<TourStop> detailPageStops();

} // namespace tour

} // namespace korvane
