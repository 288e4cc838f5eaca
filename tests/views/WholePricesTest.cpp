// Every list that shows prices shows each of them whole, in every region, however wide the widest
// price of the list is: read from what its rows draw, on the pages the sidebar makes.
#include "app/AppState.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "models/AlertRecord.h"
#include "models/CachedApp.h"
#include "models/Environment.h"
#include "models/OwnedApp.h"
#include "models/ResultsLayout.h"
#include "models/UserLocale.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "services/ChartPages.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/DrawnText.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/ReadUntil.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Four digits and more, and one of two: the price column has to fit the widest of them.
constexpr double kFourDigits = 1299;
// The widest price of the list. Its app stands beside one at 0.99, so a price column measured from
// the wrong row would cut this one.
constexpr double kFiveDigits = 12999.99;
// No region below lists this price among those to find. Its row is still checked for cut,
// overrunning and overlapping text.
constexpr double kSmall = 0.99;

// One app of the fixture: `price` is what the fake store answers with, `before` the higher price
// recorded earlier.
struct PricedApp
{
    std::int64_t trackId;
    const char* name;
    double price;
    double before;
};

// The order matters: dearerAppsAddedLaterWidenTheColumn takes the last entry as the cheap app and
// all before it as the dear ones. The ids are written out again for the chart page in
// initTestCase, so change both together. No earlier price may contain an expected one when
// formatted, or the old price would count as the new one.
const std::vector<PricedApp> kPricedApps = {
    {41, "Vantage Studio", kFourDigits, 1499},
    {42, "Meridian Suite", kFiveDigits, 14999.99},
    {43, "Pocket Notes", kSmall, 2.99},
};

// A complete store record: a rating, a seller and a genre beside the price, none of it to look up.
std::string appJson(const PricedApp& app)
{
    // The name goes in unescaped, so it must hold no quote or backslash. std::to_string writes six
    // decimals, 1299 becoming 1299.000000, with the decimal mark of the C locale in force. The
    // text is therefore built once in initTestCase, before a test sets a German or French region
    // whose comma would break the JSON.
    return R"({"trackId":)" + std::to_string(app.trackId) + R"(,"trackName":")" + app.name +
           R"(","kind":"software","sellerName":"Example Works","primaryGenreName":"Productivity","price":)" +
           std::to_string(app.price) + R"(,"currency":"USD","averageUserRating":4.5,"userRatingCount":12345,)" +
           R"("description":"An app.","version":"12.4.1","bundleId":"com.example.)" + std::to_string(app.trackId) +
           R"("})";
}

std::string lookupJson()
{
    std::string results;
    for (const PricedApp& app : kPricedApps) {
        results += (results.empty() ? "" : ",") + appJson(app);
    }
    return R"({"resultCount":)" + std::to_string(kPricedApps.size()) + R"(,"results":[)" + results + "]}";
}

// The price is passed apart from the app so that storeLibrary can record the same app at both its
// earlier and its current price.
ITunesApp record(const PricedApp& priced, double price)
{
    ITunesApp app = appRecord(priced.trackId, priced.name, price);
    app.currency = "USD";
    app.sellerName = "Example Works";
    app.primaryGenreName = "Productivity";
    app.averageUserRating = 4.5;
    app.userRatingCount = 12345;
    app.description = "An app.";
    return app;
}

QString rowName(const QModelIndex& index)
{
    return QStringLiteral("row %1 of %2").arg(index.row()).arg(index.model()->rowCount());
}

QList<QListView*> shownLists(QWidget& page)
{
    QList<QListView*> lists;
    for (QListView* list : page.findChildren<QListView*>()) {
        // While a page is still filling, no list may qualify. Then read() finds no faults and
        // leaves every price unseen, and namesDrawn() is false.
        if (list->isVisible() && list->model() != nullptr && list->model()->rowCount() >= 3) {
            lists << list;
        }
    }
    return lists;
}

/// What the rows of a page's lists draw: the texts cut, run out of their row or drawn over another,
/// and the prices not drawn whole anywhere.
struct Reading
{
    QStringList faults;
    QStringList unseen;
};

QStringList faultsOfRow(const QList<DrawnLine>& lines, const QRectF& row, const QString& name)
{
    QStringList faults;
    for (int i = 0; i < lines.size(); ++i) {
        const DrawnLine& line = lines[i];
        if (!line.isWhole) {
            faults << QStringLiteral("%1: \"%2\" is cut").arg(name, line.text);
        }
        // Half a pixel of slack on each side allows for fractional text boxes: in a row ending at
        // 900, a text ending at 900.4 passes and one ending at 900.6 is a fault.
        if (line.box.left() < row.left() - 0.5 || line.box.right() > row.right() + 0.5) {
            faults << QStringLiteral("%1: \"%2\" runs out of the row (%3 to %4 of %5 to %6)")
                          .arg(name, line.text)
                          .arg(line.box.left())
                          .arg(line.box.right())
                          .arg(row.left())
                          .arg(row.right());
        }
        // Comparing only with earlier lines takes each pair once. Boxes that share up to one pixel
        // in either direction pass: 40 to 100 beside 99.5 to 130 overlaps by 0.5 and is no fault.
        for (int j = 0; j < i; ++j) {
            const QRectF overlap = lines[j].box.intersected(line.box);
            if (overlap.width() > 1 && overlap.height() > 1) {
                faults << QStringLiteral("%1: \"%2\" lies over \"%3\"").arg(name, line.text, lines[j].text);
            }
        }
    }
    return faults;
}

Reading read(QWidget& page, const QStringList& prices)
{
    // Every price starts as unseen and is struck off once a whole line contains it, so one good
    // drawing anywhere on the page is enough. A cut copy elsewhere still shows up as a fault.
    Reading reading{{}, prices};
    for (QListView* list : shownLists(page)) {
        const QList<DrawnRun> runs = drawnRuns(*list->viewport());
        const QRectF viewport = QRectF(list->viewport()->rect());
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            // The row is clipped to the viewport, so where a row is wider than its list, text past
            // the visible edge counts as run out of the row.
            const QRectF shown = QRectF(list->visualRect(index)).intersected(viewport);
            const QList<DrawnLine> lines = drawnLines(runs, shown);
            reading.faults += faultsOfRow(lines, shown, rowName(index));
            for (const DrawnLine& line : lines) {
                for (const QString& price : prices) {
                    // The price may be part of a longer line. The loop walks `prices` and not
                    // `unseen`, so removing does not disturb it, and removing a price already
                    // struck off does nothing.
                    if (line.isWhole && line.text.contains(price)) {
                        reading.unseen.removeAll(price);
                    }
                }
            }
        }
    }
    return reading;
}

// The reading once the page has laid its lists out anew and drawn every price whole, or the last one
// taken before the time for it passed.
Reading readWhole(QWidget& page, const QStringList& prices)
{
    // With no list to read and no prices asked for, as on My Apps, the very first reading would
    // already satisfy this condition. Callers therefore wait for namesDrawn() first, and check
    // both fields of the result themselves.
    return readUntil([&page, &prices] { return read(page, prices); },
                     [](const Reading& reading) { return reading.faults.isEmpty() && reading.unseen.isEmpty(); });
}

// Whether the lists draw the name of every app of `apps`.
bool namesDrawn(QWidget& page, const std::vector<PricedApp>& apps = kPricedApps)
{
    // Names are struck off across all the lists together, so they may be spread over several. With
    // no list shown they all stay missing.
    QStringList missing;
    for (const PricedApp& app : apps) {
        missing << QString::fromUtf8(app.name);
    }
    for (QListView* list : shownLists(page)) {
        for (const DrawnRun& run : drawnRuns(*list->viewport())) {
            // erase() already returns the next position, so the iterator moves on by itself only
            // when the name was not found. A name has to lie within a single run to match.
            for (auto name = missing.begin(); name != missing.end();) {
                name = run.text.contains(*name) ? missing.erase(name) : name + 1;
            }
        }
    }
    return missing.isEmpty();
}

} // namespace

class WholePricesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocaleGuard> m_pinned;
    // One fake server answers for all the tests, while each test run makes its own PageHarness and
    // fills it with storeLibrary().
    std::unique_ptr<FakeStore> m_fake;

    // What the lists hold: the apps as recorded, watched, owned, viewed and alerted in the region.
    void storeLibrary(PageHarness& app, const std::vector<PricedApp>& apps = kPricedApps)
    {
        DataStore& data = *app.services->clients().dataStore;
        ModelContext& context = app.store->mainContext();
        for (const PricedApp& priced : apps) {
            // The earlier price is recorded first and the current one second, 1499 and then 1299,
            // so the history ends in a drop. In the other order the last price recorded would be
            // the dearer one.
            data.recordApps({record(priced, priced.before)}, "us");
            data.recordApps({record(priced, priced.price)}, "us");
            WatchedApp watched(record(priced, priced.price), Platform::iphone, "us");
            watched.priceWhenAdded = priced.before;
            context.insert(watched);
            OwnedApp owned(record(priced, priced.price), Platform::mac, "us", false, std::nullopt);
            owned.sourceRaw = "scanned";
            owned.installedPath = std::string("/Applications/") + priced.name + ".app";
            // The installed version is older than the store version, and both have several digits,
            // which gives the version column of My Apps wide text to fit.
            owned.installedVersion = "12.3.10";
            owned.storeVersion = "12.4.1";
            // Over 12 billion bytes, more than 32 bits can hold, so the size column has a long
            // figure to draw.
            owned.installedSizeBytes = 12'345'678'901;
            context.insert(owned);
            AlertRecord alert;
            alert.trackId = priced.trackId;
            alert.country = "us";
            alert.appName = priced.name;
            alert.kindRaw = "priceDrop";
            // The alert keeps its prices as finished text, formatted here. The test's LocaleGuard
            // must therefore be in place before storeLibrary() runs, or the alerts would show
            // another region's format.
            alert.oldPriceText = UserLocale::currencyText(priced.before, "USD");
            alert.newPriceText = UserLocale::currencyText(priced.price, "USD");
            alert.date = Date::now();
            context.insert(alert);
        }
        context.save();
        auto viewed = context.fetch<CachedApp>();
        // The fetch has no filter, so every cached app is marked as viewed, including those of an
        // earlier call. Each change is handed back through update() and then saved.
        for (CachedApp& cached : viewed) {
            cached.lastViewedAt = Date::now();
            context.update(cached);
        }
        context.save();
    }

private slots:

    void initTestCase()
    {
        m_pinned = std::make_unique<LocaleGuard>();
        m_fake = std::make_unique<FakeStore>();
        // All three addresses lead to the same fake server, so its answers are told apart by path
        // alone.
        for (const char* variable : {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL", "KORVANE_PRICE_DATA_URL"}) {
            Environment::overrideValue(variable, m_fake->baseUrl());
        }
        const std::string apps = lookupJson();
        // The answer does not depend on the query: any search text lists all three apps, even
        // those whose names do not contain it.
        m_fake->answer("/search", FakeReply::json(apps));
        m_fake->answer("/lookup", FakeReply::json(apps));
        // The path fits the country and platform the test sets on its state, "us" and iphone.
        // Another choice there would ask for a path with no answer set here.
        m_fake->answerPrefix("/us/iphone/charts/", FakeReply::html(chartPage("top-free", {41, 42, 43})));
    }

    void cleanupTestCase()
    {
        // Released in the reverse order of their making, so the locale stays pinned for as long as
        // the server lives.
        m_fake.reset();
        m_pinned.reset();
    }

    void everyListShowsItsPricesWhole_data()
    {
        // The columns must keep the order and types of the values streamed into each row below.
        QTest::addColumn<SidebarItem>("item");
        QTest::addColumn<ResultsLayout>("layout");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("formats");
        QTest::addColumn<QStringList>("prices");

        struct Region
        {
            const char* name;
            const char* lang;
            const char* formats;
            QStringList prices;
        };

        // Prices are compared character by character, so the no-break space U+00A0 and the narrow
        // U+202F that groups French digits must stand exactly so; a plain space would never match.
        // The mixed region expects the same text as de_DE, which shows that prices follow the
        // formats and not the language.
        const std::vector<Region> regions = {
            {"de_DE", "de_DE.UTF-8", "", {"1.299,00\u00A0US$", "12.999,99\u00A0US$"}},
            {"en_GB", "en_GB.UTF-8", "", {"US$1,299.00", "US$12,999.99"}},
            {"US English with German formats",
             "en_US.UTF-8",
             "de_DE.UTF-8",
             {"1.299,00\u00A0US$", "12.999,99\u00A0US$"}},
            {"fr_FR", "fr_FR.UTF-8", "", {"1\u202F299,00\u00A0$", "12\u202F999,99\u00A0$"}},
        };

        struct Place
        {
            SidebarItem item;
            ResultsLayout layout;
            const char* name;
        };

        const std::vector<Place> places = {
            {SidebarItem::deals, ResultsLayout::list, "Deals"},
            {SidebarItem::watchlist, ResultsLayout::list, "Watchlist"},
            {SidebarItem::charts, ResultsLayout::list, "Top Charts as a list"},
            {SidebarItem::charts, ResultsLayout::grid, "Top Charts as a grid"},
            {SidebarItem::search, ResultsLayout::list, "Search as a list"},
            {SidebarItem::search, ResultsLayout::grid, "Search as a grid"},
            {SidebarItem::search, ResultsLayout::showcase, "Search as a showcase"},
            {SidebarItem::myApps, ResultsLayout::list, "My Apps"},
            {SidebarItem::history, ResultsLayout::list, "History"},
            {SidebarItem::alerts, ResultsLayout::list, "Alerts"},
        };
        for (const Place& place : places) {
            for (const Region& region : regions) {
                // My Apps shows no price: its version and size columns are read whole all the same.
                const QStringList prices = place.item == SidebarItem::myApps ? QStringList() : region.prices;
                // Ten places in four regions make 40 rows, each named like "Deals, de_DE" so that
                // a failure tells both.
                QTest::addRow("%s, %s", place.name, region.name)
                    << place.item << place.layout << region.lang << region.formats << prices;
            }
        }
    }

    // At the page's smallest width (the sidebar dragged as wide as the window lets it), every text a
    // row draws lies whole inside the row, clear of the others, and each price reads as written.
    void everyListShowsItsPricesWhole()
    {
        QFETCH(SidebarItem, item);
        QFETCH(ResultsLayout, layout);
        QFETCH(QString, lang);
        QFETCH(QString, formats);
        QFETCH(QStringList, prices);
        // Set before the harness and the page exist, and destroyed after them, so all the text
        // they format is in this region.
        const LocaleGuard region(RegionSettings{lang.toStdString(), formats.toStdString()});
        auto app = PageHarness::fresh("prices");
        app->state->setCountry("us");
        app->state->setPlatform(Platform::iphone);
        app->state->setResultsLayout(layout);
        storeLibrary(*app);

        // Declared after `app`, so the page is destroyed before the context it was made from.
        std::unique_ptr<Page> page(Destinations::standard().row(item).makePage(*app->context));
        page->resize(900, 1400);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
        // Only the search page needs input before it lists anything.
        if (auto* search = qobject_cast<SearchPage*>(page.get())) {
            search->searchField().lineEdit()->setText(QStringLiteral("studio"));
        }
        // The lists fill as their reads and lookups come back; at this width every name shows whole.
        QTRY_VERIFY2(namesDrawn(*page), "the three apps are not all listed");
        // Both widths are worked out before the first pass. The minimum is thus taken after
        // namesDrawn() has seen the rows, when it can account for their prices. The height stays
        // the same, so only the width differs between passes.
        for (const int width : {900, page->minimumSizeHint().width()}) {
            page->resize(width, 1400);
            const Reading reading = readWhole(*page, prices);
            // The message gives the width the page really has, which can differ from the one asked
            // for if the page's limits hold it back.
            QVERIFY2(reading.faults.isEmpty(), qPrintable(QStringLiteral("at %1 px: ").arg(page->width()) +
                                                          reading.faults.join(QStringLiteral("; "))));
            QVERIFY2(reading.unseen.isEmpty(),
                     qPrintable(QStringLiteral("at %1 px, never drawn whole: ").arg(page->width()) +
                                reading.unseen.join(QStringLiteral(", "))));
        }
    }

    // The columns follow the rows: dearer apps watched while the page shows widen its price column,
    // and the page then keeps room for them.
    void dearerAppsAddedLaterWidenTheColumn()
    {
        const LocaleGuard region("de_DE.UTF-8");
        auto app = PageHarness::fresh("later");
        const std::vector<PricedApp> cheap(kPricedApps.end() - 1, kPricedApps.end());
        storeLibrary(*app, cheap);
        std::unique_ptr<Page> page(Destinations::standard().row(SidebarItem::watchlist).makePage(*app->context));
        page->resize(900, 1400);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
        QTRY_VERIFY(namesDrawn(*page, cheap));
        // Taken once the cheap row is drawn and before the dear apps are stored, or there would be
        // nothing sound to compare with.
        const int cheapWidth = page->minimumSizeHint().width();

        // The first two entries only, so the cheap app is not inserted a second time.
        storeLibrary(*app, std::vector<PricedApp>(kPricedApps.begin(), kPricedApps.end() - 1));
        QTRY_VERIFY(namesDrawn(*page));
        // The minimum width may change only after the new rows are drawn, hence the wait instead
        // of a single comparison.
        QTRY_VERIFY2(page->minimumSizeHint().width() > cheapWidth, "the page keeps the room of the cheap prices only");
        // The new minimum is the tightest width the page claims to manage, so the dear prices are
        // read where they have the least room.
        page->resize(page->minimumSizeHint().width(), 1400);
        const QStringList prices{"1.299,00\u00A0US$", "12.999,99\u00A0US$"};
        const Reading reading = readWhole(*page, prices);
        QVERIFY2(reading.faults.isEmpty(), qPrintable(reading.faults.join(QStringLiteral("; "))));
        QVERIFY2(reading.unseen.isEmpty(), qPrintable(reading.unseen.join(QStringLiteral(", "))));
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
KORVANE_QTEST_MAIN(WholePricesTest)
#include "WholePricesTest.moc"
