#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/PageContext.h"
#include "components/AppResultsView.h"
#include "components/FilterBar.h"
#include "components/HistoryDetailSheet.h"
#include "components/PurchaseDetailsPopover.h"
#include "components/SheetPresenter.h"
#include "tour/TourSupport.h"
#include "views/detail/DetailReportActions.h"
#include "views/detail/sections/AppLinksBlock.h"
#include "views/detail/sections/PlatformInfoBlock.h"
#include "views/shell/MainWindow.h"

#include <QFileDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWidget>

namespace korvane::tour {

namespace {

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
                results->setApps(tour.apps, {context.appState.country(), context.appState.platform()});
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

} // namespace

// The shared result list in each layout and the components pages open over themselves.
std::vector<TourStop> componentStops()
{
    std::vector<TourStop> stops;
    for (ResultsLayout layout : kAllResultsLayouts) {
        stops.push_back(resultsStop(layout));
    }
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
                         // As the detail page presents it: a sheet of its window.
                         SheetPresenter::open(*sheet);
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
                         // As the app shows it, without waiting for it here.
                         SheetPresenter::open(*dialog);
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
                         // As the app shows it, without waiting for it here.
                         SheetPresenter::open(*dialog);
                         shownComponent = dialog;
                     },
                     closeComponent});
    return stops;
}

} // namespace korvane::tour
