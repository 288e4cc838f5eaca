// Walks the window application through every screen under a real display (Xvfb), against the fake
// store and a small fixture library, and writes one PNG of the whole screen per stop.
#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DemoDataService.h"
#include "app/ImageLoader.h"
#include "app/KorvaneApp.h"
#include "app/PageContext.h"
#include "app/SampleLibrary.h"
#include "models/AlertRecord.h"
#include "models/CachedApp.h"
#include "models/ChartCache.h"
#include "models/ChartSnapshot.h"
#include "models/Environment.h"
#include "models/OwnedApp.h"
#include "models/PricePoint.h"
#include "models/SearchResponse.h"
#include "models/WatchedApp.h"
#include "platform/Store.h"
#include "services/ChartPages.h"
#include "support/AppRecord.h"
#include "support/DesktopPalettes.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/ImageReplies.h"
#include "support/PriceDataHost.h"
#include "support/TempXdg.h"
#include "tour/ScreenshotTour.h"
#include "tour/TourSupport.h"
#include "views/shell/MainWindow.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

using namespace korvane;

namespace korvane::tour {

RootView& Tour::root() const
{
    return window.rootView();
}

namespace {

// The application the tour walks through, once it is built.
KorvaneApp* walkedApp = nullptr;

// What a step started and is still under way: a window not yet on the display, the pages' work,
// picture loads; empty when nothing is.
std::string stepUnderWay()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool shown = std::all_of(windows.begin(), windows.end(), [](const QWidget* widget) {
        return !widget->isVisible() || (widget->windowHandle() != nullptr && widget->windowHandle()->isExposed());
    });
    if (!shown) {
        return "a window not yet on the display";
    }
    if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
        return "work on the shared pool";
    }
    if (walkedApp == nullptr) {
        return {};
    }
    const PageContext& context = walkedApp->pageContext();
    if (context.pool.activeThreadCount() > 0) {
        return "the pages' work";
    }
    if (context.images.inFlightCount() > 0) {
        return std::to_string(context.images.inFlightCount()) + " picture loads";
    }
    return {};
}

} // namespace

void Tour::settle()
{
    // Waits for what the step started and the answers it posts back, which may start more (a list's
    // icons after its rows): done a few polls in a row. The layouts and repaints those bring are
    // then sent, and the display has them before a picture is taken. The cap keeps a load that never
    // ends from holding up the tour.
    constexpr int kPollMs = 20;
    constexpr int kDonePolls = 3;
    const QDeadlineTimer cap(std::chrono::seconds(20));
    int done = 0;
    std::string underWay;
    while (done < kDonePolls && !cap.hasExpired()) {
        QEventLoop poll;
        QTimer::singleShot(kPollMs, &poll, &QEventLoop::quit);
        poll.exec();
        QCoreApplication::sendPostedEvents();
        underWay = stepUnderWay();
        done = underWay.empty() ? done + 1 : 0;
    }
    if (done < kDonePolls) {
        std::cerr << "korvane_screenshot_tour: still under way after 20 s: " << underWay << "\n";
    }
    QCoreApplication::sendPostedEvents();
    QGuiApplication::sync();
}

bool Tour::click(QWidget* within, const QString& objectName)
{
    auto* button = within != nullptr ? within->findChild<QAbstractButton*>(objectName) : nullptr;
    if (button != nullptr) {
        button->click();
    }
    return button != nullptr;
}

} // namespace korvane::tour

namespace {

std::vector<ITunesApp> fixtureApps()
{
    return decodeSearchResponse(test::readOwnFixture("tour/library-apps.json")).results;
}

std::string catalogFlags(const test::RecordedRequest& request)
{
    const std::string ids = test::queryValue(request, "ids");
    std::string data;
    std::size_t start = 0;
    while (start < ids.size()) {
        const auto end = std::min(ids.find(',', start), ids.size());
        const std::string id = ids.substr(start, end - start);
        std::string entry = R"({"id":")" + id + R"(","attributes":{"platformAttributes":{"ios":{)";
        if (id == "1900000002") {
            entry += R"("hasInAppPurchases":true}}},"views":{"top-in-app-purchasables":{"data":[)"
                     R"({"attributes":{"isSubscription":true,"name":"Pro Monthly"}}]}}})";
        } else if (id == "1900000003") {
            entry += R"("hasInAppPurchases":false,"editorialBadgeInfo":{"nameForDisplay":"Editors' Choice"}}}}})";
        } else {
            entry += R"("hasInAppPurchases":false}}}})";
        }
        data += (data.empty() ? "" : ",") + entry;
        start = end + 1;
    }
    return R"({"data":[)" + data + "]}";
}

void serveFixtures(test::FakeStore& store)
{
    const auto apps = test::readOwnFixture("tour/library-apps.json");
    // A search for "offline" is refused, for the pictures of a failed search.
    store.answerWith("/search", [apps](const test::RecordedRequest& request) {
        return test::queryValue(request, "term") == "offline" ? test::FakeReply::withStatus(404)
                                                              : test::FakeReply::json(apps);
    });
    store.answer("/lookup", test::FakeReply::json(apps));
    // The charts list the library's apps: the first eight free, the rest paid.
    std::vector<std::int64_t> free, paid;
    for (const ITunesApp& app : fixtureApps()) {
        (free.size() < 8 ? free : paid).push_back(app.trackId);
    }
    store.answerPrefix("/us/iphone/charts/", test::FakeReply::html(test::freeAndPaidChartPage(free, paid)));
    // The first app's reviews, for the page of all reviews.
    // Its second page fails, and the list says it is partial.
    store.answerWith("/api/apps/v1/catalog/us/apps/1900000001/reviews", [](const test::RecordedRequest& request) {
        return test::queryValue(request, "offset") == "0"
                   ? test::FakeReply::json(test::readOwnFixture("tour/reviews.json"))
                   : test::FakeReply::withStatus(404);
    });
    // The catalog's flags of the lists' apps: the second sells a subscription, the third is an
    // editors' choice, the rest sell nothing inside. Other reads of the same address stay unanswered.
    store.answerWith("/api/apps/v1/catalog/us/apps", [](const test::RecordedRequest& request) {
        if (request.query.find("views=top-in-app-purchasables") == std::string::npos) {
            return test::FakeReply::withStatus(404);
        }
        return test::FakeReply::json(catalogFlags(request));
    });
    // The second app's purchases, for the compare page; the catalog and the product pages know
    // nothing more of the other apps, so that their pages show what a page without them shows.
    store.answer("/api/apps/v1/catalog/us/apps/1900000002",
                 test::FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
    // The same in the UK storefront, where Compare also shows the first app.
    for (const std::string country : {"us", "gb"}) {
        store.answerPrefix("/api/apps/v1/catalog/" + country + "/apps/",
                           test::FakeReply::json(R"({"data":[{"id":"0","type":"apps","attributes":{}}]})"));
    }
    store.answerPrefix("/us/app/", test::FakeReply::html(R"(<html><body><script type="application/json" )"
                                                         R"(id="serialized-server-data">{"data":[]}</script>)"
                                                         R"(</body></html>)"));
    // The published price history covers three storefronts; their files add no price.
    store.answer(
        "/file/halvercot-prices/v1/manifest.json",
        test::FakeReply::json(R"({"schema":1,"storefronts":[{"country":"us"},{"country":"gb"},{"country":"de"}]})"));
    for (const std::string country : {"us", "gb", "de"}) {
        test::PriceDataHost::serveChanges(store, country,
                                          R"({"schema":1,"storefronts":[{"country":")" + country + R"(","apps":{}}]})");
    }
    for (const auto* variable :
         {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL", "KORVANE_PRICE_DATA_URL", "KORVANE_UPDATE_FEED_URL"}) {
        Environment::overrideValue(variable, store.baseUrl());
    }
}

// The library a user who loaded the sample data would have: watched apps (one with a price drop),
// collections, saved searches, My Apps and an unread alert.
void seedLibrary(const std::vector<ITunesApp>& apps)
{
    const Store store = Store::open();
    auto& context = store.mainContext();
    SampleTally tally;
    const std::vector<ITunesApp> paid(apps.begin(), apps.begin() + 6);
    const std::vector<ITunesApp> free(apps.begin() + 6, apps.end());
    SampleLibrary::addWatchlist(paid, free, context, "us", Platform::iphone, tally);
    SampleLibrary::addCollections(apps, context, "us", Platform::iphone, tally);
    SampleLibrary::addSavedSearches(context, "us", Platform::iphone, tally);
    SampleLibrary::addMyApps(apps, context, "us", Platform::iphone, tally);
    context.save();
    const Date now = Date::now();
    // Four of them found by a scan, as Mac apps on this computer, two of those behind the store.
    auto owned = context.fetch<OwnedApp>();
    for (std::size_t i = 0; i < owned.size() && i < 4; ++i) {
        OwnedApp& app = owned[i];
        app.sourceRaw = "scanned";
        app.platformRaw = "mac";
        app.installedPath = "/Applications/" + app.name + ".app";
        app.installedVersion = i < 2 ? std::string("0.9") : app.storeVersion;
        app.installedSizeBytes = static_cast<std::int64_t>(i + 1) * 180'000'000;
        app.lastScannedAt = now;
        context.update(app);
    }
    // Two price drops since they were added, and one alert not read yet.
    auto watched = context.fetch<WatchedApp>();
    for (std::size_t i = 0; i < watched.size() && i < 2; ++i) {
        watched[i].priceWhenAdded = watched[i].currentPrice + 2;
        context.update(watched[i]);
    }
    // Prices that fell in the last days, so that the deals page lists the free ones and the drops; the
    // latest equals the fixture's, so the charts' recording adds nothing after them.
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const ITunesApp& app = apps[i];
        const double price = app.price.value_or(0);
        if (i % 3 == 2 || (price == 0 && i % 2 == 1)) {
            continue;
        }
        CachedApp cached(app, "us", now.addingSeconds(-12 * 86400.0));
        context.insert(cached);
        PricePoint before(app.trackId, "us", price == 0 ? 4.99 : price + 2, "USD", now.addingSeconds(-12 * 86400.0),
                          false);
        PricePoint after(app.trackId, "us", price, "USD", now.addingSeconds(-86400.0 * static_cast<double>(i % 4 + 1)),
                         false);
        context.insert(before);
        context.insert(after);
    }
    // A professional app known only from the published price history, which gives a price but no
    // store text: the deals list writes its four-digit price in the user's region.
    ITunesApp professional = test::appRecord(1900000090, "Vantage Studio Pro", 1299);
    professional.kind = "software";
    professional.currency = "USD";
    CachedApp professionalRecord(professional, "us", now.addingSeconds(-12 * 86400.0));
    PricePoint professionalBefore(professional.trackId, "us", 1499, "USD", now.addingSeconds(-12 * 86400.0), false);
    PricePoint professionalAfter(professional.trackId, "us", 1299, "USD", now.addingSeconds(-2 * 86400.0), false);
    context.insert(professionalRecord);
    context.insert(professionalBefore);
    context.insert(professionalAfter);
    // The iPhone's free chart as it stood two days ago, so that the chart shows each app's movement.
    std::vector<std::int64_t> earlier;
    for (std::size_t i = 0; i < 8; ++i) {
        earlier.push_back(apps[(i * 3 + 2) % 8].trackId);
    }
    earlier.pop_back();
    ChartCache chart(chartKey(Platform::iphone, ChartType::topFree, "us", 0), earlier,
                     Date::now().addingSeconds(-2 * 86400));
    context.insert(chart);
    // Alerts of today and yesterday, one of them read, as a price check would have stored them.
    for (std::size_t i = 0; i < watched.size() && i < 3; ++i) {
        AlertRecord alert;
        alert.trackId = watched[i].trackId;
        alert.country = watched[i].country;
        alert.appName = watched[i].name;
        alert.artworkUrl = watched[i].artworkUrl;
        alert.kindRaw = i == 2 ? "newVersion" : "priceDrop";
        alert.oldPriceText = watched[i].formatPrice(watched[i].priceWhenAdded);
        alert.newPriceText = watched[i].currentPriceText();
        alert.version = i == 2 ? std::optional<std::string>("2.1") : std::nullopt;
        alert.date = now.addingSeconds(-3600.0 - 86400.0 * static_cast<double>(i));
        alert.isRead = i == 2;
        context.insert(alert);
    }
    context.save();
}

// Pictures for the screenshot strip, the screenshot window and the story cards: phone screenshots
// and story artwork, each in its own colours, at any size the views ask for.
void serveTourImages(test::FakeStore& store)
{
    const auto picture = [](QSize size, int hue) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
        sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 170));
        painter.fillRect(image.rect(), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 210));
        const double unit = size.width() / 10.0;
        painter.drawRoundedRect(QRectF(unit, unit * 2, unit * 8, unit * 3), unit / 2, unit / 2);
        for (int row = 0; row < 4; ++row) {
            painter.setBrush(QColor(255, 255, 255, 150 - row * 25));
            painter.drawRoundedRect(QRectF(unit, unit * (6 + row * 1.6), unit * (8 - row), unit), unit / 3, unit / 3);
        }
        painter.setBrush(QColor::fromHsv((hue + 180) % 360, 160, 230));
        painter.drawEllipse(QPointF(unit * 7.5, unit * 3.5), unit, unit);
        return image;
    };
    for (int i = 1; i <= 6; ++i) {
        store.answerPrefix("/tour-shots/" + std::to_string(i) + "/",
                           test::pngReply(picture({392, 696}, (i * 47) % 360)));
    }
    store.answerPrefix("/tour-story/", test::pngReply(picture({520, 320}, 200)));
}

// There is no window manager on the virtual display to keep dialogs above the window they belong
// to; this stacks them as one would, with open menus above every window.
void raiseOtherWindows(QWidget& main)
{
    const auto raise = [&main](bool popups) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != &main && widget->isVisible() && (widget->windowType() == Qt::Popup) == popups) {
                widget->raise();
            }
        }
    };
    raise(false);
    raise(true);
    tour::Tour::settle();
}

// The part of the screen that the application's windows cover.
QPixmap grabWindows()
{
    QRect covered;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            covered = covered.united(widget->frameGeometry());
        }
    }
    covered = covered.intersected(QGuiApplication::primaryScreen()->geometry());
    return QGuiApplication::primaryScreen()->grabWindow(0, covered.x(), covered.y(), covered.width(), covered.height());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: korvane_screenshot_tour OUTPUT_FOLDER [--dark]\n";
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const bool dark = argc > 2 && std::string(argv[2]) == "--dark";
    std::filesystem::create_directories(output);

    test::TempXdg xdg;
    test::FakeStore web;
    serveFixtures(web);
    const auto apps = fixtureApps();
    seedLibrary(apps);

    QApplication application(argc, argv);
    serveTourImages(web);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvane"));
    if (dark) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(test::darkDesktopPalette());
    }

    KorvaneApp korvane;
    tour::walkedApp = &korvane;
    MainWindow& window = korvane.openMainWindow();
    window.move(0, 0);
    window.resize(tour::kTourWindowSize);
    for (std::size_t i = 0; i < 3; ++i) {
        korvane.appState().toggleCompare(apps[i], Platform::iphone, "us");
    }
    tour::Tour tour{korvane, window, apps};
    tour::Tour::settle();

    int number = 0;
    for (const auto& stop : tour::tourStops()) {
        tour::currentStop = stop.name.toStdString();
        if (stop.enter) {
            stop.enter(tour);
        }
        tour::Tour::settle();
        raiseOtherWindows(window);
        const auto file =
            output / QStringLiteral("%1-%2.png").arg(++number, 2, 10, QLatin1Char('0')).arg(stop.name).toStdString();
        const QPixmap picture = grabWindows();
        if (!picture.save(QString::fromStdString(file.string()))) {
            std::cerr << "korvane_screenshot_tour: cannot write " << file << "\n";
            return 1;
        }
        std::cout << file.string() << "\n";
        if (stop.leave) {
            stop.leave(tour);
        }
        tour::Tour::settle();
    }
    for (const std::string& stop : tour::timedOutWaits) {
        std::cerr << "korvane_screenshot_tour: a wait of the stop " << stop << " ran out\n";
    }
    return tour::timedOutWaits.empty() ? 0 : 1;
}
