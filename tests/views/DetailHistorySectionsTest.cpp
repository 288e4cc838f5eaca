/*
 * Checks the price history and rank history sections of the detail page on two levels. The static
 * functions of PriceHistorySection and RankHistorySection are called with hand-made points to pin
 * down texts, rounding, order and plurals. The sections themselves are then built on an
 * AppDetailState, fed through its setters and searched by object name for the labels, charts,
 * links and detail sheets they show. The locale is pinned once for the run, and init() resets the
 * shared app state before each test, since expected texts depend on both region and storefront.
 */
#include "components/HistoryDetailSheet.h"
#include "components/LinkButton.h"
#include "components/PriceHistoryChart.h"
#include "components/RankHistoryChart.h"
#include "components/RelativeDayText.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "support/SheetLook.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/PriceHistorySection.h"
#include "views/detail/sections/RankHistorySection.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <memory>

using namespace korvane;

// Lets whole lists of points stand in a table column, so a data row can carry its complete input.
Q_DECLARE_METATYPE(std::vector<PricePointData>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<std::string>)
Q_DECLARE_METATYPE(RankPoints)
using namespace Qt::StringLiterals;

namespace {

/// Noon UTC of a day.
Date day(const char* text)
{
    // Noon keeps the calendar day the same in UTC and in zones up to eleven hours either side, so
    // a point dated "2026-03-05" reads as Mar 5. Text that doesn't parse has no value to take, and
    // value() throws.
    return parseIso8601(std::string(text) + "T12:00:00Z").value();
}

PricePointData price(const char* date, double value)
{
    return {day(date), value};
}

// The chart is "topFree" in each point. The genre is left out by default, which is how the tests
// write a point of the overall chart.
RankPointData rank(const char* date, int position, std::optional<std::string> genre = std::nullopt)
{
    return {day(date), position, "topFree", std::move(genre)};
}

QString labelText(QWidget* within, const char* name)
{
    auto* label = within->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : u"<none>"_s;
}

// Sets the two fields the watch hint goes by, the app's id and the storefront; the rest keeps its
// defaults.
WatchedApp watched(std::int64_t trackId, std::string country)
{
    WatchedApp app;
    app.trackId = trackId;
    app.country = std::move(country);
    return app;
}

} // namespace

class DetailHistorySectionsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::LocaleGuard> m_locale;
    // Lives as long as the test object and is reset in init() rather than made anew, unlike the
    // states that page() builds on it.
    test::AppStateRig m_app;

    // The state is a child of the test object, so a section that refers to it can be a local
    // variable and is destroyed first.
    AppDetailState* page(ITunesApp app, std::string country = "us")
    {
        return new AppDetailState(std::move(app), std::move(country), Platform::iphone, *m_app.state, this);
    }

private slots:

    void initTestCase() { m_locale = std::make_unique<test::LocaleGuard>("en_US.UTF-8", "UTC"); }

    // Runs before each test and each data row. The country is set after the reset, so that what
    // the reset leaves behind doesn't decide the storefront.
    void init()
    {
        m_app.reset();
        m_app.state->setCountry("us");
    }

    // Price history: texts.

    void summaryReadsThePointOrTheAppsPrice_data()
    {
        QTest::addColumn<std::vector<PricePointData>>("points");
        QTest::addColumn<std::optional<double>>("appPrice");
        QTest::addColumn<std::optional<std::string>>("currency");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("rest");
        const std::optional<std::string> usd("USD");
        const QString unchanged = u". No price changes recorded."_s;
        QTest::newRow("nothing known") << std::vector<PricePointData>{} << std::optional<double>() << usd
                                       << u"No price recorded yet"_s << QString();
        QTest::newRow("app free") << std::vector<PricePointData>{} << std::optional(0.0) << usd << u"Free"_s
                                  << unchanged;
        QTest::newRow("app price") << std::vector<PricePointData>{} << std::optional(4.99) << usd << u"$4.99"_s
                                   << unchanged;
        QTest::newRow("free point this year")
            << std::vector{price("2026-03-05", 0)} << std::optional(4.99) << usd << u"Free since Mar 5"_s << unchanged;
        QTest::newRow("point of an earlier year") << std::vector{price("2024-03-05", 4.99)} << std::optional<double>()
                                                  << usd << u"$4.99 since Mar 5, 2024"_s << unchanged;
        QTest::newRow("euros") << std::vector{price("2026-03-05", 2.99)} << std::optional<double>()
                               << std::optional<std::string>("EUR") << u"€2.99 since Mar 5"_s << unchanged;
        QTest::newRow("no currency code") << std::vector{price("2026-03-05", 1234.5)} << std::optional<double>()
                                          << std::optional<std::string>() << u"1,234.50 since Mar 5"_s << unchanged;
    }

    void summaryReadsThePointOrTheAppsPrice()
    {
        QFETCH(std::vector<PricePointData>, points);
        QFETCH(std::optional<double>, appPrice);
        QFETCH(std::optional<std::string>, currency);
        ITunesApp app = test::appRecord(1, "Weather", appPrice);
        app.currency = currency;
        // "Today" is passed in, so the choice to leave out the year doesn't depend on when the
        // test runs.
        const auto line = PriceHistorySection::summary(points, app, day("2026-06-01"));
        QFETCH(QString, lead);
        QFETCH(QString, rest);
        QCOMPARE(line.lead, lead);
        QCOMPARE(line.rest, rest);
    }

    // An English month in the region's order: no German abbreviation whose dot meets the full stop.
    void summaryIsEnglishInTheFormatsOfTheRegion_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("formats");
        QTest::addColumn<QString>("lead");
        QTest::newRow("German") << u"de_DE.UTF-8"_s << QString() << u"49,99\u00a0€ since 14 Feb"_s;
        QTest::newRow("English with German formats")
            << u"en_US.UTF-8"_s << u"de_DE.UTF-8"_s << u"49,99\u00a0€ since 14 Feb"_s;
        QTest::newRow("Japanese") << u"ja_JP.UTF-8"_s << QString() << u"€49.99 since Feb 14"_s;
    }

    void summaryIsEnglishInTheFormatsOfTheRegion()
    {
        QFETCH(QString, lang);
        QFETCH(QString, formats);
        // A second guard for the length of this test, set before the summary is made because
        // number and date formats are read from the region.
        const test::LocaleGuard pinned(test::RegionSettings{lang.toStdString(), formats.toStdString()});
        ITunesApp app = test::appRecord(1, "Weather", std::nullopt);
        app.currency = "EUR";
        const auto line = PriceHistorySection::summary({price("2026-02-14", 49.99)}, app, day("2026-06-01"));
        QTEST(line.lead, "lead");
        QCOMPARE(line.rest, u". No price changes recorded."_s);
    }

    // The percentage is the difference over the previous price: 4.99 to 2.99 is -2.00 / 4.99,
    // about -40.1%, shown as -40%. A rise of 0.4% still carries its plus sign as "+0%", while a
    // drop that rounds to nothing is "0%" without a minus. From a free price no percentage can be
    // worked out, so words are used, and free to free is no change at all.
    void changesAreMeasuredAgainstThePreviousPrice_data()
    {
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("current");
        QTest::addColumn<std::optional<std::string>>("change");
        QTest::newRow("drop") << 4.99 << 2.99 << std::optional<std::string>("-40%");
        QTest::newRow("rise") << 0.99 << 1.99 << std::optional<std::string>("+101%");
        QTest::newRow("small rise") << 10.0 << 10.04 << std::optional<std::string>("+0%");
        QTest::newRow("small drop") << 10.04 << 10.0 << std::optional<std::string>("0%");
        QTest::newRow("went free") << 0.99 << 0.0 << std::optional<std::string>("-100%");
        // Only a free price has dropped by 100%.
        QTest::newRow("nearly free") << 1234567.89 << 1299.50 << std::optional<std::string>("-99%");
        QTest::newRow("no longer free") << 0.0 << 1.99 << std::optional<std::string>("no longer free");
        QTest::newRow("still free") << 0.0 << 0.0 << std::optional<std::string>();
    }

    void changesAreMeasuredAgainstThePreviousPrice()
    {
        QFETCH(double, previous);
        QFETCH(double, current);
        QFETCH(std::optional<std::string>, change);
        QCOMPARE(PriceHistorySection::changeText(previous, current), change);
    }

    void tableRowsAreInDateOrderWithTheirChanges()
    {
        // Loaded out of order: the rows and changes follow the dates.
        const std::vector points = {price("2026-02-01", 0), price("2026-01-01", 0.99), price("2026-03-01", 1.99)};
        // Sorted by date the prices run 0.99, 0, 1.99. Each change is taken against the row before
        // it, so the oldest row has none; unsorted input would compare the free price with
        // nothing.
        const auto rows = PriceHistorySection::tableRows(points, std::string("USD"));
        QCOMPARE(rows.size(), 3u);
        QCOMPARE(rows[0].value, "$0.99");
        QVERIFY(!rows[0].change);
        QCOMPARE(rows[1].value, "Free");
        QCOMPARE(rows[1].change, std::optional<std::string>("-100%"));
        QCOMPARE(rows[2].value, "$1.99");
        QCOMPARE(rows[2].change, std::optional<std::string>("no longer free"));
        // Without a currency the same row keeps its amount but loses the symbol.
        QCOMPARE(PriceHistorySection::tableRows(points, std::nullopt)[2].value, "1.99");
    }

    // The lowest price is written without a currency symbol, 1234.5 as "1,234.50", and a price of
    // 0 as "Free". A single point has nothing to be lower than, so there is no text. The subtitle
    // takes the number of changes as given and writes the storefront code in capitals.
    void lowestSeenIsAPlainNumber()
    {
        QCOMPARE(PriceHistorySection::lowestSeenText(
                     {price("2026-01-01", 0.99), price("2026-02-01", 0), price("2026-03-01", 1.99)}),
                 std::optional(u"Lowest seen: Free"_s));
        QCOMPARE(PriceHistorySection::lowestSeenText({price("2026-01-01", 1999), price("2026-02-01", 1234.5)}),
                 std::optional(u"Lowest seen: 1,234.50"_s));
        QVERIFY(!PriceHistorySection::lowestSeenText({price("2026-01-01", 1)}));
        QCOMPARE(PriceHistorySection::sheetSubtitle(7, "us"), u"7 recorded changes · US storefront"_s);
        QCOMPARE(PriceHistorySection::sheetSubtitle(2, "gb"), u"2 recorded changes · GB storefront"_s);
    }

    // Price history: the section.

    void fewerThanTwoPointsShowTheSummaryAndTheWatchHint()
    {
        // An app price of 0.0 and no recorded points lead to the summary's "Free" line instead of
        // a chart.
        ITunesApp app = test::appRecord(5, "Weather", 0.0);
        AppDetailState* state = page(app);
        PriceHistorySection section(*state);
        // The hint once the watchlist is read and holds the app nowhere; none while it is not known.
        QCOMPARE(labelText(&section, "watchHint"), u"<none>"_s);
        // An empty list means the watchlist was read and holds nothing, which differs from the
        // state before, where no list was set and the hint had to stay away.
        state->setWatchedApps(std::vector<WatchedApp>{});
        QCOMPARE(labelText(&section, "summaryLead"), u"Free"_s);
        QCOMPARE(labelText(&section, "summaryRest"), u". No price changes recorded."_s);
        QCOMPARE(labelText(&section, "watchHint"), u"Add it to your Watchlist to get an alert if the price drops."_s);
        QVERIFY(!section.findChild<PriceHistoryChart*>());
        QVERIFY(!section.findChild<LinkButton*>());

        // Watched in another storefront only: the hint stays; in this one it goes.
        state->setWatchedApps({{watched(5, "gb")}});
        QVERIFY(section.findChild<QLabel*>(u"watchHint"_s));
        state->setWatchedApps({{watched(5, "us")}});
        // Waits, because the removed label may be found in the section until the event loop has
        // run.
        QTRY_VERIFY(!section.findChild<QLabel*>(u"watchHint"_s));
    }

    // With no point and no price there is one sentence, and no label at all is made for the empty
    // second part of the summary or for the lowest price.
    void nothingRecordedAndNoPriceSaysSo()
    {
        PriceHistorySection section(*page(test::appRecord(5, "Weather")));
        QCOMPARE(labelText(&section, "summaryLead"), u"No price recorded yet"_s);
        QVERIFY(!section.findChild<QLabel*>(u"summaryRest"_s));
        QVERIFY(!section.findChild<QLabel*>(u"lowestSeen"_s));
    }

    void twoPointsShowTheChartAndTheTable()
    {
        ITunesApp app = test::appRecord(5, "Weather", 2.99);
        app.currency = "USD";
        // The page is on "gb" while the currency is USD: the amounts in the table follow the app's
        // currency, not the storefront.
        AppDetailState* state = page(app, "gb");
        PriceHistorySection section(*state);
        state->setPriceHistory({price("2026-01-01", 4.99), price("2026-02-01", 2.99)}, {});
        // From two points on, the chart takes the place of the summary and its watch hint, which
        // have to be gone along with it.
        QTRY_VERIFY(section.findChild<PriceHistoryChart*>());
        QCOMPARE(labelText(&section, "lowestSeen"), u"Lowest seen: 2.99"_s);
        QVERIFY(!section.findChild<QLabel*>(u"summaryLead"_s));
        QVERIFY(!section.findChild<QLabel*>(u"watchHint"_s));

        // The sheet doesn't exist until the link is clicked; section.sheet() then gives the open
        // one, and null again after it closes.
        section.findChild<LinkButton*>(u"viewPriceDetails"_s)->click();
        HistoryDetailSheet* sheet = section.sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), u"Weather — Price History"_s);
        // Newest first, the change against the older price.
        const QAbstractItemModel* rows = sheet->table()->model();
        // In the model, column 1 holds the price and column 2 the change. Row 0 is the newer
        // price, 2.99, with its -40% against the 4.99 in row 1.
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->data(rows->index(0, 1)).toString(), u"$2.99"_s);
        QCOMPARE(rows->data(rows->index(0, 2)).toString(), u"-40%"_s);
        QCOMPARE(rows->data(rows->index(1, 1)).toString(), u"$4.99"_s);
        // Copy and Done stand apart in the desktop's order.
        QTRY_VERIFY(sheet->isVisible());
        // The order of the two buttons differs between desktops, so the expected one is worked out
        // from their roles instead of being written down.
        const QStringList order = test::desktopButtonOrder(
            {{u"Copy"_s, QDialogButtonBox::ActionRole}, {u"Done"_s, QDialogButtonBox::AcceptRole}});
        QCOMPARE(test::buttonsLeftToRight(*sheet), order);
        QPushButton* left = nullptr;
        QPushButton* right = nullptr;
        // The button whose text comes first in the desktop's order is the left one, and another is
        // taken as the right one. This leans on the comparison above, which proved that Copy and
        // Done are what the sheet shows.
        for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
            (button->text() == order.front() ? left : right) = button;
        }
        const QString gap = test::buttonGapFault(*left, *right);
        QVERIFY2(gap.isEmpty(), qPrintable(gap));
        sheet->reject();
        // Closing takes effect in the event loop, so the section is given time to let go of its
        // sheet.
        QTRY_VERIFY(!section.sheet());
    }

    // Rank history.

    void rankTextsFollowWhereThePointsComeFrom_data()
    {
        QTest::addColumn<RankPoints>("ranks");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("footnote");
        const QString lead = u"Apple publishes only an app's current position, so this is built from "_s;
        QTest::newRow("one day") << RankPoints{{rank("2026-06-01", 7)}, true} << u"Overall · 1 day recorded"_s
                                 << u"Overall chart · US storefront"_s
                                 << lead + u"the daily top 50 Korvane records. A line appears once a second day "
                                           u"is recorded."_s;
        // Five copies of one point give "5 days recorded": the caption counts points and doesn't
        // look for repeated dates.
        QTest::newRow("five days") << RankPoints{std::vector(5, rank("2026-06-01", 7)), true}
                                   << u"Overall · 5 days recorded"_s << u"Overall chart · US storefront"_s
                                   << lead + u"the daily top 50 Korvane records. Days outside the top 50 are left "
                                             u"out rather than guessed at."_s;
        QTest::newRow("catalog with genre")
            << RankPoints{{rank("2026-06-01", 12, "Utilities"), rank("2026-06-02", 12, "Games")}, false}
            << u"Games · 2 changes"_s << u"Games · US storefront"_s
            << lead + u"ranks Korvane has recorded on this storefront."_s;
        QTest::newRow("catalog, newest without genre")
            << RankPoints{{rank("2026-06-01", 12, "Games"), rank("2026-06-02", 12)}, false} << u"2 changes"_s
            << u"US storefront"_s << lead + u"ranks Korvane has recorded on this storefront."_s;
        QTest::newRow("one catalog point")
            << RankPoints{{rank("2026-06-01", 12, "Games")}, false} << u"Games · 1 change"_s
            << u"Games · US storefront"_s << lead + u"ranks Korvane has recorded on this storefront."_s;
    }

    void rankTextsFollowWhereThePointsComeFrom()
    {
        QFETCH(RankPoints, ranks);
        QFETCH(QString, caption);
        QFETCH(QString, subtitle);
        QFETCH(QString, footnote);
        QCOMPARE(RankHistorySection::caption(ranks), caption);
        QCOMPARE(RankHistorySection::sheetSubtitle(ranks, "us"), subtitle);
        QCOMPARE(RankHistorySection::footnote(ranks), footnote);
    }

    // The day count follows the calendar of the local zone, not the hours passed. In New York,
    // four hours behind UTC in June, "now" is 01:30 on June 10, so a point only two and a half
    // hours old already belongs to yesterday.
    void singlePointTextCountsCalendarDays()
    {
        // Replaces the UTC of initTestCase() for this test, since in UTC the local midnight would
        // fall between other moments.
        const test::LocaleGuard newYork("en_US.UTF-8", "America/New_York");
        const Date now = parseIso8601("2026-06-10T05:30:00Z").value(); // 01:30 local
        const auto daily = [](const char* moment) {
            return RankPoints{{{parseIso8601(moment).value(), 7, "topFree", std::nullopt}}, true};
        };
        QCOMPARE(RankHistorySection::singlePointText(daily("2026-06-10T04:30:00Z"), now),
                 u"#7 overall — recording started today"_s);
        // 23:00 local the evening before.
        QCOMPARE(RankHistorySection::singlePointText(daily("2026-06-10T03:00:00Z"), now),
                 u"#7 overall — recording started yesterday"_s);
        // 23:00 local three calendar days before.
        QCOMPARE(RankHistorySection::singlePointText(daily("2026-06-08T03:00:00Z"), now),
                 u"#7 overall — recording started 3 days ago"_s);
        // A moment still ahead of "now", here by a whole day, reads "today" rather than a negative
        // count.
        QCOMPARE(relativeDayText(now.addingSeconds(86400), now), u"today"_s);
        // A point from the catalog names its rank and, if it has one, its genre, but no day.
        QCOMPARE(RankHistorySection::singlePointText(RankPoints{{rank("2026-06-01", 12, "Games")}, false}),
                 u"First rank recorded: #12 in Games"_s);
        QCOMPARE(RankHistorySection::singlePointText(RankPoints{{rank("2026-06-01", 12)}, false}),
                 u"First rank recorded: #12"_s);
    }

    // A smaller number is a better place, so going from #10 to #7 is "▲ 3 places" and from #7 to
    // #8 "▼ 1 place", in the singular. The points come in unsorted and are compared in date order;
    // an unchanged place and the first row show no change.
    void rankRowsShowPlacesMoved()
    {
        const std::vector points = {rank("2026-06-02", 7), rank("2026-06-01", 10), rank("2026-06-03", 7),
                                    rank("2026-06-04", 8)};
        const auto rows = RankHistorySection::tableRows(points);
        // The size is checked before the loop, which indexes the expected rows by the same number.
        QCOMPARE(rows.size(), 4u);
        const std::vector<std::pair<std::string, std::optional<std::string>>> expected = {
            {"#10", std::nullopt}, {"#7", "▲ 3 places"}, {"#7", std::nullopt}, {"#8", "▼ 1 place"}};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].value, expected[i].first);
            QCOMPARE(rows[i].change, expected[i].second);
        }
    }

    // Daily points are used from two on, whatever number the catalog has: one daily point loses to
    // three from the catalog, two win against the same three. A single daily point is used when
    // the catalog has none, and with no points the section hides.
    void rankSectionChoosesItsPoints()
    {
        AppDetailState* state = page(test::appRecord(5, "Weather"));
        RankHistorySection section(*state);
        QVERIFY(section.isHidden());

        // One daily point and three catalog points: the catalog's, with a chart.
        state->setSnapshotRanks({rank("2026-06-01", 7)});
        state->setRankHistory(
            {rank("2026-06-01", 9, "Games"), rank("2026-06-02", 8, "Games"), rank("2026-06-03", 5, "Games")});
        QVERIFY(!section.isHidden());
        QTRY_VERIFY(section.findChild<RankHistoryChart*>());
        QCOMPARE(labelText(&section, "rankCaption"), u"Games · 3 changes"_s);

        // A second daily point wins over the catalog's.
        state->setSnapshotRanks({rank("2026-06-01", 7), rank("2026-06-02", 4)});
        // Both sources would give a chart here, so the caption is what tells which of them was
        // chosen.
        QTRY_COMPARE(labelText(&section, "rankCaption"), u"Overall · 2 days recorded"_s);
        section.findChild<LinkButton*>(u"viewRankDetails"_s)->click();
        QVERIFY(section.sheet());
        QCOMPARE(section.sheet()->windowTitle(), u"Weather — Chart Rank History"_s);
        QCOMPARE(section.sheet()->table()->model()->rowCount(), 2);
        // The sheet is closed before the points below take away the chart and its details link.
        section.sheet()->reject();

        // One daily point alone: the label, no chart, no details.
        state->setRankHistory({});
        // The point is dated now, because the section compares it with the real current day and
        // the label is expected to say "today".
        state->setSnapshotRanks({{Date::now(), 7, "topFree", std::nullopt}});
        QTRY_VERIFY(!section.findChild<RankHistoryChart*>());
        QCOMPARE(labelText(&section, "singleRank"), u"#7 overall — recording started today"_s);
        QVERIFY(!section.findChild<LinkButton*>(u"viewRankDetails"_s));

        state->setSnapshotRanks({});
        QVERIFY(section.isHidden());
    }

    // The daily recording of the page's storefront that failed is told, with its points or without any;
    // another storefront's failure, or a recording that records again, says nothing here.
    void rankSectionTellsAFailedRecordingOfItsStorefront()
    {
        AppDetailState* state = page(test::appRecord(5, "Weather"));
        RankHistorySection section(*state);
        const QString told =
            u"Today's top charts couldn't be recorded: Another program is using the library. Korvane tries again "
            u"at its next recording."_s;
        // The page is on "us", so a failure for "gb" must leave the section hidden.
        state->setChartRecordingFailure(ChartRecordingFailure{"gb", "database is locked"});
        QVERIFY(section.isHidden());
        state->setChartRecordingFailure(ChartRecordingFailure{"us", "database is locked"});
        QVERIFY(!section.isHidden());
        // The raw reason "database is locked" is not shown as it is; the label puts it as another
        // program using the library.
        QCOMPARE(labelText(&section, "rankRecordingFailure"), told);
        state->setSnapshotRanks({rank("2026-06-01", 7), rank("2026-06-02", 4)});
        QTRY_VERIFY(section.findChild<RankHistoryChart*>());
        // New points change what the section shows from a bare note to a chart, and the note has
        // to survive that change.
        QTRY_COMPARE(labelText(&section, "rankRecordingFailure"), told);
        // An empty failure means the recording works again: the note goes.
        state->setChartRecordingFailure(std::nullopt);
        QTRY_COMPARE(labelText(&section, "rankRecordingFailure"), u"<none>"_s);
    }
};

KORVANE_QTEST_MAIN(DetailHistorySectionsTest)
#include "DetailHistorySectionsTest.moc"
