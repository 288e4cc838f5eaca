// The computations behind the watchlist, alerts and tray lists: drops, sections, counts, days.
#include "components/TypedPrice.h"
#include "models/UserLocale.h"
#include "models/WatchlistDrops.h"
#include "support/ClockJumpRows.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "views/alerts/AlertList.h"
#include "views/alerts/AlertsPage.h"
#include "views/menus/TrayMenu.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/WatchlistSections.h"

#include <QTest>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// One number serves as both the record id and the track id, so a row id such as "drop-3" or an
// expected trackId leads straight back to the call that made the app. lastCheckedAt is left unset,
// which makes the app count as never checked until a test stamps it.
WatchedApp watched(std::int64_t id, double added, double current, std::string currency = "USD")
{
    WatchedApp app;
    app.id = RecordId{id};
    app.trackId = id;
    app.country = "us";
    app.name = "App " + std::to_string(id);
    app.priceWhenAdded = added;
    app.currentPrice = current;
    app.currency = std::move(currency);
    return app;
}

// The kind is taken as raw text rather than as the enum, so a test can also store a kind the enum
// does not know, such as "somethingElse". Alerts are unread unless the caller says otherwise.
AlertRecord alert(std::int64_t id, std::string kind, Date date, bool read = false)
{
    AlertRecord record;
    record.id = RecordId{id};
    record.trackId = id;
    record.appName = "App";
    record.kindRaw = std::move(kind);
    record.date = date;
    record.isRead = read;
    return record;
}

// Flattens the rows into texts so that one comparison checks grouping, order and counts together:
// a header becomes its title and count ("Price Drops 2"), an app row its own id ("drop-3").
QStringList shape(const std::vector<WatchRow>& rows)
{
    QStringList out;
    for (const WatchRow& row : rows) {
        out << (row.kind == WatchRow::Kind::header ? row.title + QLatin1Char(' ') + QString::number(row.count)
                                                   : row.id());
    }
    return out;
}

// 2024-03-10 12:00 UTC.
const Date kNow = Date::fromUnixTime(1710072000);

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the test of the same name, so the two must be renamed together. The tests build their
// records in memory and pass kNow as the present, which keeps ages and day headers from depending
// on when the suite runs.
class WatchlistListsTest : public QObject
{
    Q_OBJECT

private slots:

    // The rows close in on the limit from both sides: a fall of 0.0005 is none, one of 0.0011 is a
    // drop. In doubles 1.001 - 1.0 comes out slightly under 0.001, so that row sits at the limit
    // without exceeding it.
    void aDropIsAFallOfMoreThanATenthOfACent_data()
    {
        QTest::addColumn<double>("added");
        QTest::addColumn<double>("current");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("half a tenth of a cent") << 4.99 << 4.9895 << false;
        QTest::newRow("a tenth of a cent") << 1.001 << 1.0 << false;
        QTest::newRow("just over") << 1.0 << 0.9989 << true;
        QTest::newRow("a cent") << 4.99 << 4.98 << true;
        QTest::newRow("rose") << 1.99 << 2.99 << false;
        QTest::newRow("went free") << 2.99 << 0.0 << true;
    }

    void aDropIsAFallOfMoreThanATenthOfACent()
    {
        QFETCH(double, added);
        QFETCH(double, current);
        QFETCH(bool, dropped);
        QCOMPARE(WatchlistDrops::isDropped(watched(1, added, current)), dropped);
    }

    void dropsAreListedTwiceUnderTheirOwnHeaders()
    {
        // Newest added first, as the page's query gives them.
        const std::vector<WatchedApp> apps{watched(3, 2, 1), watched(2, 1, 1), watched(1, 5, 0)};
        // Apps 3 and 1 fell and app 2 kept its price, so only two of them come under the first
        // header. They keep the order given and are not sorted by size: the fall of 1 stands above
        // the fall of 5. The "drop-" and "all-" prefixes keep the two rows of one app apart.
        QCOMPARE(shape(WatchlistSections::rows(apps)),
                 (QStringList{"Price Drops 2", "drop-3", "drop-1", "All Watched 3", "all-3", "all-2", "all-1"}));
        // Without a drop both headers go, the one over all apps included, and the rows stand
        // alone.
        QCOMPARE(shape(WatchlistSections::rows({watched(2, 1, 1), watched(1, 1, 2)})), (QStringList{"all-2", "all-1"}));
        QVERIFY(WatchlistSections::rows({}).empty());
    }

    void theSubtitleCountsAppsDropsAndTheLastCheck_data()
    {
        QTest::addColumn<QList<double>>("checkedSecondsAgo");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<QString>("header");
        // A negative age is an app never checked.
        QTest::newRow("none watched") << QList<double>{} << 0 << "0 apps";
        QTest::newRow("one never checked") << QList<double>{-1} << 0 << "1 app · not checked yet";
        // The number of drops is a column of its own because the summary is handed it as an
        // argument; the apps built for these rows all keep their price.
        QTest::newRow("two never checked, one dropped")
            << QList<double>{-1, -1} << 1 << "2 apps · 1 dropped · not checked yet";
        // Ages of 60 and 300 seconds give 5 minutes: the header tells the oldest check, so it does
        // not claim a fresher state than some app has.
        QTest::newRow("two checked, told by the older check")
            << QList<double>{60, 300} << 0 << "2 apps · checked 5 minutes ago";
        // Apps never checked do not hide the time of those that were; they are counted separately
        // at the end.
        QTest::newRow("one checked, two added since")
            << QList<double>{300, -1, -1} << 0 << "3 apps · checked 5 minutes ago · 2 not checked yet";
    }

    // The header's time is that of the apps it counts, as their rows hold it.
    void theSubtitleCountsAppsDropsAndTheLastCheck()
    {
        QFETCH(QList<double>, checkedSecondsAgo);
        QFETCH(int, dropped);
        QFETCH(QString, header);
        std::vector<WatchedApp> apps;
        for (const double ago : checkedSecondsAgo) {
            WatchedApp app = watched(static_cast<std::int64_t>(apps.size()) + 1, 1, 1);
            // A negative age leaves lastCheckedAt unset, which is how an app that was never
            // checked is stored. An age of zero would still be a check.
            if (ago >= 0) {
                app.lastCheckedAt = kNow.addingSeconds(-ago);
            }
            apps.push_back(app);
        }
        QCOMPARE(WatchlistSections::summary(apps.size(), std::size_t(dropped),
                                            WatchlistSections::lastChecks(apps, kNow), kNow),
                 header);
    }

    void aCheckStampedAheadOfTheClockReadsAsNow()
    {
        WatchedApp app = watched(1, 1, 1);
        // Two hours ahead of the present. The stamp is brought back to kNow, so the age worked out
        // from it cannot be negative.
        app.lastCheckedAt = kNow.addingSeconds(7200);
        QCOMPARE(WatchlistSections::lastChecks({app}, kNow).oldest, std::optional<Date>(kNow));
    }

    void theLastCheckIsNamedRelativeToTheClock_data()
    {
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("checked");
        QTest::newRow("this instant") << 0.0 << "en_US.UTF-8"
                                      << "checked now";
        QTest::newRow("minutes") << 300.0 << "en_US.UTF-8"
                                 << "checked 5 minutes ago";
        // Ages here are a little over the whole unit, 1.2 days or 6.2 years, so the expected words
        // do not hang on an exact boundary.
        QTest::newRow("a day") << 1.2 * 86400 << "en_US.UTF-8"
                               << "checked yesterday";
        QTest::newRow("a week") << 8.0 * 86400 << "en_US.UTF-8"
                                << "checked last week";
        // The words stay English in every region.
        QTest::newRow("a minute in Germany") << 60.0 << "de_DE.UTF-8"
                                             << "checked 1 minute ago";
        QTest::newRow("seconds in Germany") << 11.0 << "de_DE.UTF-8"
                                            << "checked 11 seconds ago";
        QTest::newRow("years in Japan") << 6.2 * 365.25 * 86400 << "ja_JP.UTF-8"
                                        << "checked 6 years ago";
    }

    void theLastCheckIsNamedRelativeToTheClock()
    {
        QFETCH(double, secondsAgo);
        QFETCH(QString, locale);
        QFETCH(QString, checked);
        // The guard needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, before the summaries below are made.
        test::LocaleGuard guard(locale.toStdString());
        const Date lastRefresh = kNow.addingSeconds(-secondsAgo);
        // The 0 is the count of apps not checked yet, so no such clause follows the time. The
        // watchlist and the alerts are held to the same words for the same age.
        QCOMPARE(WatchlistSections::summary(2, 0, {lastRefresh, 0}, kNow), "2 apps · " + checked);
        // The alert is made as read, which keeps a "new" count out of the expected text.
        QCOMPARE(AlertList({alert(1, "priceDrop", kNow, true)}, std::nullopt).summary(lastRefresh, kNow),
                 "1 alert · " + checked);
        // A check that some storefronts did not answer names what it left out beside its time.
        QCOMPARE(AlertList({alert(1, "priceDrop", kNow, true)}, std::nullopt)
                     .summary(lastRefresh, kNow, QStringLiteral("prices in Germany not checked")),
                 "1 alert · " + checked + " (prices in Germany not checked)");
    }

    void theDropBadgeSaysFreeOrTheFall()
    {
        // A price of 0 is told as a word and not as the amount it fell by, 2.99.
        QCOMPARE(WatchlistSections::dropBadge(watched(1, 2.99, 0)), QString("FREE"));
        // 4.99 - 1.99 gives 3.00, written with the minus sign U+2212 and not with a hyphen.
        QCOMPARE(WatchlistSections::dropBadge(watched(1, 4.99, 1.99)), QString("\u2212$3.00"));
    }

    void theTrayListsTheEightLargestFallsInMoney()
    {
        std::vector<WatchedApp> apps;
        for (int i = 1; i <= 9; ++i) {
            // App i falls by i * 0.5, from 0.50 for app 1 to 4.50 for app 9. That is nine drops
            // for eight places, so app 1 is the one left out and the list runs from app 9 down to
            // app 2.
            apps.push_back(watched(i, 10, 10 - i * 0.5));
        }
        // This price rose, so the app must not take a place in the list.
        apps.push_back(watched(20, 1, 1.5));
        const auto drops = WatchlistDrops::largest(apps, TrayMenu::kDropLimit);
        QCOMPARE(drops.size(), std::size_t(8));
        QCOMPARE(drops.front().trackId, std::int64_t(9));
        QCOMPARE(drops.back().trackId, std::int64_t(2));
        WatchedApp some = watched(1, 4.99, 1.99);
        some.name = "Some App";
        QCOMPARE(TrayMenu::dropText(some), QString("Some App — $4.99 → $1.99"));
    }

    void aTrayLineReadsInOneFormatAndNamesItsStorefrontWhenItMust_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("twice");
        QTest::newRow("the store's own text of the new price is not beside ours of the old")
            << u"Things 3 — €39.99 → €19.99"_s << false;
        QTest::newRow("one app in two storefronts") << u"Things 3 (France) — €39.99 → €19.99"_s << true;
    }

    void aTrayLineReadsInOneFormatAndNamesItsStorefrontWhenItMust()
    {
        QFETCH(QString, line);
        QFETCH(bool, twice);
        const test::LocaleGuard guard;
        WatchedApp french = watched(1, 39.99, 19.99, "EUR");
        french.name = "Things 3";
        french.country = "fr";
        // The store's own text of the new price. The expected line has "€19.99", so this test
        // fails if the tray mixes this text in beside the old price.
        french.formattedPrice = "19,99 €";
        // With `twice` both entries carry track id 1 and are one app in two storefronts, so the
        // name needs its country. Otherwise they are different apps that merely share a name, and
        // no country is added.
        WatchedApp american = watched(twice ? 1 : 2, 49.99, 29.99);
        american.name = "Things 3";
        const std::vector<WatchedApp> shown{french, american};
        // section(" — ", 1) keeps what follows the first dash, so this compares only the prices;
        // the name, which depends on the other apps shown, is checked in the next line.
        QCOMPARE(TrayMenu::dropText(french).section(u" — "_s, 1), line.section(u" — "_s, 1));
        QCOMPARE(TrayMenu::dropName(french, shown) + u" — "_s + line.section(u" — "_s, 1), line);
    }

    void alertsAreFilteredAndCountedByKind()
    {
        const std::vector<AlertRecord> records{alert(1, "priceDrop", kNow), alert(2, "newVersion", kNow, true),
                                               alert(3, "somethingElse", kNow), alert(4, "purchaseRise", kNow)};
        const AlertList all(records, std::nullopt);
        QCOMPARE(all.filtered().size(), std::size_t(4));
        QCOMPARE(all.unreadCount(), 3);
        // The 2 counts the alert of kind priceDrop and the one of unknown kind; newVersion and
        // purchaseRise have one each. The counts add up to the four records.
        QCOMPARE(all.kindCounts(), (std::array<int, 6>{2, 0, 0, 1, 0, 1}));
        // An unknown kind is shown, counted and filtered as a price drop.
        const AlertList drops(records, PriceAlertEvent::Kind::priceDrop);
        QCOMPARE(drops.filtered().size(), std::size_t(2));
        QCOMPARE(drops.filtered()[1]->id.value, std::int64_t(3));
        // The filter narrows the rows but not the unread count: alerts 1, 3 and 4 are unread
        // although only two of them are listed.
        QCOMPARE(drops.unreadCount(), 3);
        QVERIFY(AlertList(records, PriceAlertEvent::Kind::wentFree).filtered().empty());
    }

    void alertsFallIntoDaysAroundMidnight()
    {
        // Taking midnight in local time puts the alerts 60 seconds to either side of it on
        // different days whatever the machine's time zone.
        const Date midnight = startOfLocalDay(kNow);
        const std::vector<AlertRecord> records{alert(1, "priceDrop", midnight.addingSeconds(60)),
                                               alert(2, "priceDrop", midnight.addingSeconds(-60)),
                                               alert(3, "priceDrop", midnight.addingSeconds(-70)),
                                               alert(4, "priceDrop", midnight.addingSeconds(-5 * 86400))};
        QStringList titles;
        for (const AlertRow& row : AlertList(records, std::nullopt).rows(kNow)) {
            titles << (row.isHeader ? row.title : QString::number(row.record.id.value));
        }
        QCOMPARE(titles, (QStringList{"Today", "1", "Yesterday", "2", "3", "Mar 5, 2024", "4"}));
    }

    // An alert stored while the clock ran ahead, by months or by a day and some hours, reads as now
    // and groups with today, but never above an alert raised after it (the ids are the order of saving).
    void alertsStoredAheadOfTheClockGroupWithToday_data() { test::addClockJumpRows(); }

    void alertsStoredAheadOfTheClockGroupWithToday()
    {
        QFETCH(double, aheadSeconds);
        const test::LocaleGuard guard;
        // Alerts 2 and 4 are stamped ahead of the clock, with alert 3, an hour old, saved between
        // them. Only the ids tell that 2 came before 3 and 4 after it.
        const std::vector<AlertRecord> records{
            alert(1, "priceDrop", kNow.addingSeconds(-86400)), alert(2, "priceDrop", kNow.addingSeconds(aheadSeconds)),
            alert(3, "priceDrop", kNow.addingSeconds(-3600)), alert(4, "priceDrop", kNow.addingSeconds(aheadSeconds))};
        QStringList titles;
        std::vector<Date> shown;
        for (const AlertRow& row : AlertList(records, std::nullopt).rows(kNow)) {
            titles << (row.isHeader ? row.title : QString::number(row.record.id.value));
            if (!row.isHeader) {
                shown.push_back(row.record.date);
            }
        }
        // Alert 4 is the last saved and stays on top; alert 2 has a stamp ahead of the clock yet
        // goes below alert 3, which was raised after it.
        QCOMPARE(titles, (QStringList{"Today", "4", "3", "2", "Yesterday", "1"}));
        QCOMPARE(shown.front(), kNow);
        // The third alert shown is alert 2. Its date is brought back to that of alert 3 and not
        // just to kNow, so the dates never rise going down the list.
        QCOMPARE(shown.at(2), kNow.addingSeconds(-3600));
    }

    void theAlertSubtitleAndClearButtonCount()
    {
        QCOMPARE(AlertList({}, std::nullopt).summary(std::nullopt, kNow), QString());
        QCOMPARE(AlertList({alert(1, "priceDrop", kNow, true)}, std::nullopt).summary(std::nullopt, kNow),
                 QString("1 alert"));
        // No alert matches the newVersion filter, yet the subtitle still counts both: it describes
        // the whole list.
        QCOMPARE(AlertList({alert(1, "priceDrop", kNow), alert(2, "wentFree", kNow)}, PriceAlertEvent::Kind::newVersion)
                     .summary(std::nullopt, kNow),
                 QString("2 alerts · 2 new"));
        QCOMPARE(AlertsPage::clearButtonTitle(1), QString("Clear 1 Alert"));
        QCOMPARE(AlertsPage::clearButtonTitle(3), QString("Clear 3 Alerts"));
    }

    void aTypedPriceIsReadWithItsSignsAndSeparators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("target"); // -1: no price
        QTest::addColumn<QString>("locale");
        const auto row = [](const char* name, const QString& text, const char* currency, double target,
                            const char* locale = "en_US.UTF-8") {
            QTest::newRow(name) << text << QString::fromLatin1(currency) << target << QString::fromLatin1(locale);
        };
        row("comma", "4,99", "USD", 4.99);
        row("point", "4.99", "USD", 4.99);
        row("zero", "0", "USD", 0.0);
        row("no whole part", ".5", "USD", 0.5);
        row("no fraction", "5.", "USD", 5.0);
        row("spaces around", " 5 ", "USD", 5.0);
        row("sign before", "$5", "USD", 5.0);
        row("sign after, no break space", QString::fromUtf8("7\u00A0\u20AC"), "EUR", 7.0);
        row("code in lower case", "5 usd", "USD", 5.0);
        row("grouped by points", "1.234,56", "EUR", 1234.56);
        row("grouped by spaces", QString::fromUtf8("1\u202F234,56"), "EUR", 1234.56);
        row("grouped twice", "1,234,567", "USD", 1234567.0);
        row("a lone comma before three digits groups cents", "1,299", "USD", 1299.0);
        row("a lone comma before three digits groups yen", QString::fromUtf8("\u00A51,299"), "JPY", 1299.0);
        // The dinar has three decimals, so three digits after the point are a plain fraction here,
        // where a yen price written the same way is read as grouped.
        row("a lone point before three digits in a currency of three decimals", "1.299", "BHD", 1.299);
        row("empty", "", "USD", -1.0);
        row("only a sign", "$", "USD", -1.0);
        row("negative", "-1", "USD", -1.0);
        row("infinite", "inf", "USD", -1.0);
        row("not a number", "nan", "USD", -1.0);
        // The value is beyond what a double can hold, so it is refused like "inf" rather than
        // stored as infinity.
        row("exponent", "1e400", "USD", -1.0);
        row("two decimal points", "1.2.3", "USD", -1.0);
        // Groups of two are taken under en_US as well, provided the last group has three digits.
        // The two rows further down that break this pattern, "123,45,678" and "1,234,56", are
        // refused.
        row("grouped as India groups", "1,23,456.00", "USD", 123456.0);
        row("rupees as written under en_IN", QString::fromUtf8("\u20B91,49,999.00"), "INR", 149999.0, "en_IN.UTF-8");
        row("a group of two after one of three", "123,45,678", "USD", -1.0);
        row("a group of two last", "1,234,56", "USD", -1.0);
        row("yen with a comma under de_DE", QString::fromUtf8("\u00A51,200"), "JPY", 1200.0, "de_DE.UTF-8");
        row("yen with a point under en_US", QString::fromUtf8("\u00A51.200"), "JPY", 1200.0);
        row("yen with a fraction", QString::fromUtf8("\u00A512.50"), "JPY", -1.0);
        // The sign makes the difference: a bare "1,299" is read as 1.299 under de_DE, but with "$"
        // in front it could as well be 1299, so it is refused rather than guessed.
        row("dollars with the decimal comma of de_DE could name two amounts", "$1,299", "USD", -1.0, "de_DE.UTF-8");
        row("a point fr_FR writes neither way could name two amounts", "1.299", "USD", -1.0, "fr_FR.UTF-8");
        row("a comma de_CH writes neither way could name two amounts", "1,299", "USD", -1.0, "de_CH.UTF-8");
        row("a sign of another currency", QString::fromUtf8("\u20AC5"), "USD", -1.0);
        row("signs of two currencies", "$5 EUR", "USD", -1.0);
        row("a group led by zero", "0,500.00", "USD", -1.0);
        row("grouped by two kinds", "1 234,567.00", "USD", -1.0);
        // The same text gives 4.99 here and 4990 under de_DE in the next row, because the region
        // decides whether the point is a decimal mark or groups digits.
        row("a lone point before three digits is the decimal point of en_US", "4.990", "USD", 4.99);
        row("a lone point before three digits groups them under de_DE", "4.990", "USD", 4990.0, "de_DE.UTF-8");
        row("a lone comma before three digits is the decimal comma of de_DE", "1,299", "USD", 1.299, "de_DE.UTF-8");
        row("the symbol of another English region", "US$5", "USD", 5.0);
        row("dollars as written under de_DE", QString::fromUtf8("4,99\u00A0US$"), "USD", 4.99, "de_DE.UTF-8");
        row("grouped dollars as written under de_DE", QString::fromUtf8("1.234,50\u00A0US$"), "USD", 1234.5,
            "de_DE.UTF-8");
        row("yen as written under de_DE", QString::fromUtf8("500\u00A0JP\u00A5"), "JPY", 500.0, "de_DE.UTF-8");
    }

    void aTypedPriceIsReadWithItsSignsAndSeparators()
    {
        QFETCH(QString, text);
        QFETCH(QString, currency);
        QFETCH(double, target);
        QFETCH(QString, locale);
        const test::LocaleGuard region(locale.toStdString());
        // The storefront is "us" for every row, those in euros, yen and rupees included; only the
        // text, the currency and the region vary.
        const auto parsed = TypedPrice::read(text, currency.toStdString(), "us");
        // Zero is a price, so the test is for `target >= 0`; only the -1 of the table stands for a
        // refused text.
        QCOMPARE(parsed.has_value(), target >= 0);
        if (parsed) {
            QCOMPARE(*parsed, target);
        }
        const std::string decimal = UserLocale::separators(UserLocale::Category::numeric).decimal;
        // The target field writes two decimals with the region's own mark, "4.50" under en_US and
        // "4,50" under de_DE. Having no target gives an empty field, not a zero.
        QCOMPARE(AlertSettingsSheet::targetText(4.5), QString::fromStdString("4" + decimal + "50"));
        QCOMPARE(AlertSettingsSheet::targetText(std::nullopt), QString());
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the .moc include below has to stay: it
// brings in the meta-object code through which the slots are found.
KORVANE_QTEST_MAIN(WatchlistListsTest)
#include "WatchlistListsTest.moc"
