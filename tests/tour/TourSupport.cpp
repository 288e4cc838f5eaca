/*
 * Gives the tour's stops their shared waits, pop-ups, fixture records and page helpers. Three
 * globals carry state between them: the stop's name, the waits that ran out and the component on
 * show. A stop that uses popUpOverWindow needs closeComponent on leaving, since showing the next
 * component does not delete the last.
 */
#include "tour/TourSupport.h"

#include "app/KorvaneApp.h"
#include "components/FilterBar.h"
#include "views/detail/AppDetailPage.h"
#include "views/shell/MainWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>

namespace korvane::tour {

std::string currentStop;
std::vector<std::string> timedOutWaits;

void waitFor(const std::function<bool()>& condition, qint64 patienceMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds never runs the event
    // loop.
    while (!condition()) {
        if (clock.elapsed() >= patienceMs) {
            // The picture would show some other state than the stop's own.
            timedOutWaits.push_back(currentStop);
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

QPointer<QWidget> shownComponent;

void closeComponent(Tour&)
{
    // Deleting the widget clears the QPointer, so a second call deletes null and does nothing.
    delete shownComponent;
}

void popUpOverWindow(Tour& tour, QWidget* popup)
{
    popup->adjustSize();
    const QRect frame = tour.window.geometry();
    // A pop-up 200 wide over a window centred at 700 starts at 600.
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
                    // Toggling a closed form would open it, so closed ones are passed over.
                    if (bar->isFilterPopoverOpen()) {
                        bar->toggleFilterPopover();
                    }
                }
            }};
}

void scrollToSection(AppDetailPage* page, const char* section)
{
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("detailScroll"));
    auto* view = page->findChild<QWidget*>(QStringLiteral("section-") + QLatin1String(section));
    if (scroll != nullptr && view != nullptr) {
        // A section 500 pixels down the content scrolls to 488, which leaves a gap of 12 above it.
        scroll->verticalScrollBar()->setValue(view->mapTo(scroll->widget(), QPoint(0, 0)).y() - 12);
    }
    Tour::settle();
}

} // namespace korvane::tour
