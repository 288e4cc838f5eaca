/*
 * Checks the price check of DataStore on watched rows: which alerts it raises, what it writes
 * back, and how it shares the rows with other writers. A test stores rows shaped by small setup
 * functions, passes the store's answer and the ids asked for to applyPriceCheck, then compares the
 * returned events and the saved row. What one check saves is the baseline of the next, so a drop
 * is announced once. The two concurrency tests use the clock callback as a hook to start a second
 * write in the middle of the first.
 */
#include "models/WatchedApp.h"
#include "platform/WriteUnit.h"
#include "services/DataStoreFixture.h"
#include "services/WatchlistMove.h"
#include "support/AppRecord.h"

#include <chrono>
#include <functional>

namespace korvane::test {

namespace {

using Kind = PriceAlertEvent::Kind;

using RowSetup = std::function<void(WatchedApp&)>;

/// A row watched at 4.99 with version 1.0 and the default alert rules, then changed by the setup.
WatchedApp watched(std::int64_t trackId, const RowSetup& setup = {}, const std::string& country = "us")
{
    ITunesApp record = test::appRecord(trackId, "Old name", 4.99);
    record.currency = "USD";
    WatchedApp row(record, Platform::mac, country, kNoon);
    row.lastKnownVersion = "1.0";
    // Calling an empty std::function throws std::bad_function_call, and callers that want the
    // plain row pass none.
    if (setup) {
        setup(row);
    }
    return row;
}

// Sets all three fields each time, so an argument left out clears the announced price or the
// target. The values are captured by copy because the setup runs after this function has returned.
RowSetup at(double price, std::optional<double> notified = std::nullopt, std::optional<double> target = std::nullopt)
{
    return [=](WatchedApp& row) {
        row.currentPrice = price;
        row.lastNotifiedPrice = notified;
        row.targetPrice = target;
    };
}

// Runs the setups in order, so the second wins where both set the same field. Both are copied into
// the result, which may therefore outlive the arguments, including the temporaries used in the
// tables below.
RowSetup with(RowSetup first, const RowSetup& then)
{
    return [=](WatchedApp& row) {
        first(row);
        then(row);
    };
}

const RowSetup noDropAlerts = [](WatchedApp& row) {
    row.alertOnAnyDrop = false;
};
const RowSetup noFreeAlerts = [](WatchedApp& row) {
    row.alertOnFree = false;
};
const RowSetup versionAlerts = [](WatchedApp& row) {
    row.alertOnNewVersion = true;
};
const RowSetup noVersion = [](WatchedApp& row) {
    row.lastKnownVersion.reset();
};
// A row made from a library file: its price came without a currency.
const RowSetup noCurrency = [](WatchedApp& row) {
    row.currency.reset();
};

} // namespace

// Each case has its own track id, so the rows of earlier cases stay in the store without touching
// later ones. One check gives at most one price alert, and a version alert comes before it.
TEST_F(DataStoreTest, APriceCheckRaisesTheAlertsOfTheRules)
{
    struct Row
    {
        const char* name;
        RowSetup watch;
        std::optional<double> price;
        std::optional<std::string> version;
        std::vector<Kind> kinds;
        std::optional<double> notifiedAfter;
    };

    const std::optional<double> none;
    // A free price is announced as free first, then as a reached target, then as any drop,
    // depending on which alerts are on. From 9.99 to 4.99, a target of 4.99 is reached, while 4.98
    // is missed and leaves an ordinary drop. With 2.99 already announced, 2.9905 is within the
    // tolerance and silent, and 2.98 is announced again. A rise clears the announced price, so a
    // later drop can be told. A version alert alone leaves the announced price unset.
    const std::vector<Row> rows = {
        {"a drop", {}, 2.99, "1.0", {Kind::priceDrop}, 2.99},
        {"no change", {}, 4.99, "1.0", {}, none},
        {"a drop within the tolerance", {}, 4.9895, "1.0", {}, none},
        {"announced already", at(4.99, 2.99), 2.9905, "1.0", {}, 2.99},
        {"further below the announced price", at(4.99, 2.99), 2.98, "1.0", {Kind::priceDrop}, 2.98},
        {"a rise clears the announcement", at(2.99, 2.99), 3.99, "1.0", {}, none},
        {"target reached", with(at(9.99, none, 5.0), noDropAlerts), 4.99, "1.0", {Kind::targetReached}, 4.99},
        {"target equal", with(at(9.99, none, 4.99), noDropAlerts), 4.99, "1.0", {Kind::targetReached}, 4.99},
        {"target missed, any drop", at(9.99, none, 4.98), 4.99, "1.0", {Kind::priceDrop}, 4.99},
        {"target missed, no alerts", with(at(9.99, none, 4.98), noDropAlerts), 4.99, "1.0", {}, none},
        {"under the target without a drop", at(4.99, none, 5.0), 4.99, "1.0", {}, none},
        {"free", at(1.99), 0.0, "1.0", {Kind::wentFree}, 0.0},
        {"free, free alerts off, target",
         with(with(at(1.99, none, 0.0), noFreeAlerts), noDropAlerts),
         0.0,
         "1.0",
         {Kind::targetReached},
         0.0},
        {"free, free alerts off", with(at(1.99), noFreeAlerts), 0.0, "1.0", {Kind::priceDrop}, 0.0},
        {"no price", {}, none, "1.0", {}, none},
        {"new version", versionAlerts, 4.99, "1.1", {Kind::newVersion}, none},
        {"new version, alerts off", {}, 4.99, "1.1", {}, none},
        {"first version seen", with(versionAlerts, noVersion), 4.99, "2.0", {}, none},
        {"first price in a currency", with(at(9.99, none, 5.0), noCurrency), 2.99, "1.0", {}, none},
        {"new version and a drop", versionAlerts, 3.99, "1.1", {Kind::newVersion, Kind::priceDrop}, 3.99},
    };
    std::int64_t trackId = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++trackId;
        put(watched(trackId, row.watch));
        ITunesApp found = app(trackId, row.price, std::nullopt, "New name");
        found.version = row.version;
        // The asked ids name this case's app alone; the rows of earlier cases would otherwise be
        // marked unavailable.
        auto events = database->applyPriceCheck({found}, {trackId}, "us");

        std::vector<Kind> kinds;
        for (const auto& event : events) {
            kinds.push_back(event.kind);
        }
        EXPECT_EQ(kinds, row.kinds);
        auto stored = saved<WatchedApp>(Predicate::equal("trackId", trackId)).front();
        EXPECT_EQ(stored.lastNotifiedPrice, row.notifiedAfter);
        // An answer without a price leaves the row's own price in place. The expected value comes
        // from building the same row again, since the setup may have changed it.
        EXPECT_EQ(stored.currentPrice, row.price.value_or(watched(trackId, row.watch).currentPrice));
        // The version is saved even when its alert is off or the row had none before.
        EXPECT_EQ(stored.lastKnownVersion, row.version);
        EXPECT_EQ(stored.name, "New name");
        EXPECT_EQ(stored.lastCheckedAt, now);
        for (const auto& event : events) {
            EXPECT_EQ(event.name, "New name");
            // Price alerts carry the version of the answer too, not just version alerts.
            EXPECT_EQ(event.version, row.version);
        }
    }
}

TEST_F(DataStoreTest, AnAlertCarriesThePriceTextsOfTheRowsCurrency)
{
    put(watched(1, [](WatchedApp& row) { row.currency = "EUR"; }));
    ITunesApp found = app(1, 0.0, "Free");
    found.currency = "EUR";
    // An app in the answer is checked even if its id is not among those asked for. The old text is
    // formatted from 4.99 and the row's currency, while the new one is the answer's own Free.
    auto events = database->applyPriceCheck({found}, {}, "us");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().oldPriceText, "€4.99");
    EXPECT_EQ(events.front().newPriceText, "Free");
    EXPECT_EQ(events.front().title(), "App is now free");
    EXPECT_EQ(events.front().body(), "Was €4.99 — now free.");
}

TEST_F(DataStoreTest, APriceCheckNeverComparesPricesOfTwoCurrencies)
{
    // The entries as a storefront switch could leave them: in fr with the US store's dollars. The French
    // store answers in euros.
    struct Row
    {
        const char* name;
        RowSetup watch;
        std::optional<std::string> answeredCurrency;
        std::vector<Kind> kinds;
    };

    // Compared as bare numbers, 39.99 would be a drop from 49.99, reach the target of 45 and
    // undercut the announced 45. Any mixing of the two currencies would therefore raise an alert.
    const RowSetup dollarsInFrance = [](WatchedApp& row) {
        row.currentPrice = 49.99;
        row.priceWhenAdded = 49.99;
        row.targetPrice = 45.0;
        row.lastNotifiedPrice = 45.0;
        row.trackViewUrl = "https://apps.example.com/us/app/id1";
    };
    // The answer has version 1.1 against the stored 1.0 in all three cases, but only the second
    // row has version alerts on. That shows a change of currency silences price alerts alone.
    const std::vector<Row> rows = {
        {"euros answer a dollar entry", dollarsInFrance, "EUR", {}},
        {"a new version is still told", with(dollarsInFrance, versionAlerts), "EUR", {Kind::newVersion}},
        {"an answer without a currency is compared with nothing", dollarsInFrance, std::nullopt, {}},
    };
    std::int64_t trackId = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++trackId;
        put(watched(trackId, row.watch, "fr"));
        ITunesApp found = app(trackId, 39.99, "39,99 €");
        found.currency = row.answeredCurrency;
        found.version = "1.1";
        found.trackViewUrl = "https://apps.example.com/fr/app/id" + std::to_string(trackId);
        const auto events = database->applyPriceCheck({found}, {trackId}, "fr");

        std::vector<Kind> kinds;
        for (const auto& event : events) {
            kinds.push_back(event.kind);
            EXPECT_EQ(event.country, "fr");
        }
        EXPECT_EQ(kinds, row.kinds);
        const WatchedApp stored = saved<WatchedApp>(Predicate::equal("trackId", trackId)).front();
        // A price without its currency is no price of the entry's: the entry keeps its own.
        EXPECT_EQ(stored.currentPrice, row.answeredCurrency ? 39.99 : 49.99);
        EXPECT_EQ(stored.trackViewUrl, found.trackViewUrl) << "the link stayed the old storefront's";
        // A new currency restarts the entry: the price when added becomes the current one, and the
        // target and announced price are cleared because they were amounts in the old currency.
        // Without a currency in the answer the entry keeps its dollars and its target.
        if (row.answeredCurrency) {
            EXPECT_EQ(stored.currency, "EUR");
            EXPECT_EQ(stored.priceWhenAdded, 39.99) << "the drop was measured against dollars";
            EXPECT_FALSE(stored.targetPrice) << "a target in dollars would be read in euros";
            EXPECT_FALSE(stored.lastNotifiedPrice);
        } else {
            EXPECT_EQ(stored.currency, "USD");
            EXPECT_EQ(stored.targetPrice, 45.0);
        }
    }
}

TEST_F(DataStoreTest, AppsAskedForButNotFoundBecomeUnavailableAndComeBack)
{
    for (std::int64_t id : {1, 2, 3}) {
        put(watched(id));
    }
    put(watched(1, {}, "gb"));
    // An empty answer for three asked ids marks the us rows unavailable and keeps their last
    // price. The gb row of app 1 is untouched, since a check covers one storefront.
    EXPECT_TRUE(database->applyPriceCheck({}, {1, 2, 3}, "us").empty());
    for (const WatchedApp& row : saved<WatchedApp>()) {
        EXPECT_EQ(row.isUnavailable, row.country == "us");
        EXPECT_EQ(row.currentPrice, 4.99);
    }
    // Being found is enough to make app 2 available again. With no ids asked for, app 1 is not
    // judged anew and stays unavailable.
    database->applyPriceCheck({app(2, 4.99)}, {}, "us");
    auto back = saved<WatchedApp>(Predicate::equal("trackId", std::int64_t{2})).front();
    EXPECT_FALSE(back.isUnavailable);
    EXPECT_TRUE(saved<WatchedApp>(Predicate::equal("trackId", std::int64_t{1})).front().isUnavailable);
}

TEST_F(DataStoreTest, AnAppWatchedTwiceIsAnnouncedOnce)
{
    put(watched(1));
    put(watched(1));
    // The answer holds the app twice, and the first entry counts: the alert is a drop to 2.99
    // rather than a free app. Both rows still take the new price, or the second would announce the
    // same drop at the next check.
    auto events = database->applyPriceCheck({app(1, 2.99), app(1, 0.0)}, {1, 1}, "us");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().kind, Kind::priceDrop);
    for (const WatchedApp& row : saved<WatchedApp>()) {
        EXPECT_EQ(row.currentPrice, 2.99);
    }
}

TEST_F(DataStoreTest, ADropThatCouldNotBeSavedIsFoundAgainByTheNextCheck)
{
    put(watched(1));
    refuseWrites("ZWATCHEDAPP");
    EXPECT_EQ(failureOf([&] { database->applyPriceCheck({app(1, 2.99)}, {1}, "us"); }), kRefusedWriteReason);
    // The stored price is what the next check compares with. Had 2.99 been saved while the call
    // failed, the drop would never be announced.
    EXPECT_EQ(saved<WatchedApp>().front().currentPrice, 4.99);

    // Only the trigger that refuses updates has to go, because the check changes a row that
    // already exists. The temporary connection closes at the end of the statement.
    SqliteConnection(store.file(), SqliteConnection::Mode::readWrite).execute("DROP TRIGGER refuse_UPDATE_ZWATCHEDAPP");
    EXPECT_EQ(database->applyPriceCheck({app(1, 2.99)}, {1}, "us").size(), 1u);
}

// The window writes the user's alert settings while a check is between its read of the rows and its
// save: the write waits for the check (here, told not to wait, it is refused) and then keeps the
// check's prices; the check keeps the user's settings.
TEST_F(DataStoreTest, APriceCheckAndTheUsersAlertSettingsKeepEachOthersChanges)
{
    // The second write runs inside the clock callback, on the same thread as the check. Waiting
    // for the lock could not help, since the check cannot go on until the callback returns.
    store.setBusyTimeout(std::chrono::milliseconds(0));
    put(watched(1));
    const RecordId id = saved<WatchedApp>().front().id;
    auto window = store.newContext();
    const auto setTarget = [&window, id](double target) {
        try {
            WriteUnit::apply(*window, [id, target](ModelContext& writer) {
                writer.amend<WatchedApp>(id, [target](WatchedApp& row) {
                    row.targetPrice = target;
                    row.alertOnFree = false;
                });
            });
            return true;
        } catch (const StoreError&) {
            return false;
        }
    };

    std::optional<bool> userWroteDuringCheck;
    // The hook works because the check reads the clock while it already holds the write lock. The
    // optional limits the attempt to the first reading.
    DataStore checking(store, [&] {
        if (!userWroteDuringCheck) {
            userWroteDuringCheck = setTarget(1.99);
        }
        return now;
    });
    ASSERT_EQ(checking.applyPriceCheck({app(1, 2.99)}, {1}, "us").size(), 1u);
    // An empty optional does not equal false, so this also fails if the clock was never read
    // during the check.
    EXPECT_EQ(userWroteDuringCheck, false) << "the user's write got between the check's read and its save";
    // The check has now released its lock, so the same write goes through. It amends the row by
    // id, and must leave the price of 2.99 that the check has just saved.
    ASSERT_TRUE(setTarget(1.99));
    WatchedApp stored = saved<WatchedApp>().front();
    EXPECT_EQ(stored.targetPrice, 1.99);
    EXPECT_FALSE(stored.alertOnFree);
    EXPECT_EQ(stored.currentPrice, 2.99) << "the user's save put back the price the check replaced";
    EXPECT_TRUE(checking.applyPriceCheck({app(1, 2.99)}, {1}, "us").empty()) << "the same drop is announced again";
}

// A price check and a move of the entry to another storefront write the same columns: whichever
// comes second waits for the first (here, told not to wait, it is refused and tried again), so the
// entry ends wholly in the new storefront and its next check there announces nothing.
TEST_F(DataStoreTest, APriceCheckAndAStorefrontMoveNeverSplitAnEntry)
{
    store.setBusyTimeout(std::chrono::milliseconds(0));
    auto window = store.newContext();
    ITunesApp british = app(1, 4.99, "£4.99");
    british.currency = "GBP";
    const ITunesApp american = app(1, 7.99, "$7.99");
    DataStore checking(store, [this] { return now; });
    // The closing check repeats the British price. If dollars were left in the row, 4.99 would
    // look like a drop from 7.99 or 9.99 and raise an alert.
    const auto expectWhollyBritish = [&] {
        const WatchedApp stored = saved<WatchedApp>().front();
        EXPECT_EQ(stored.country, "gb");
        EXPECT_EQ(stored.currency, "GBP");
        EXPECT_EQ(stored.currentPrice, 4.99);
        EXPECT_EQ(stored.formattedPrice, "£4.99");
        EXPECT_EQ(stored.lastNotifiedPrice, std::nullopt);
        EXPECT_TRUE(checking.applyPriceCheck({british}, {1}, "gb").empty()) << "a false alert followed the move";
    };

    for (bool checkFirst : {true, false}) {
        SCOPED_TRACE(checkFirst ? "the move comes while the check is open" : "the check comes while the move is open");
        // Both passes use the same store and read the entry with front, so the row of the previous
        // pass has to go first.
        for (const WatchedApp& row : saved<WatchedApp>()) {
            store.mainContext().remove(row);
        }
        store.mainContext().save();
        put(watched(1, at(9.99)));
        const RecordId id = saved<WatchedApp>().front().id;
        using Outcome = WatchlistMove::Outcome;
        if (checkFirst) {
            std::optional<Outcome> moveDuringCheck;
            DataStore checkingWithMove(store, [&] {
                if (!moveDuringCheck) {
                    // The move gets a plain clock of its own, so it does not enter this hook
                    // again.
                    moveDuringCheck = WatchlistMove::apply(*window, id, british, "gb", [this] { return now; });
                }
                return now;
            });
            // The check still finds its drop from 9.99 to 7.99 dollars and saves it, including the
            // announced price that the move must clear afterwards.
            EXPECT_EQ(checkingWithMove.applyPriceCheck({american}, {1}, "us").size(), 1u);
            EXPECT_EQ(moveDuringCheck, Outcome::failed) << "the move was saved between the check's read and its save";
            EXPECT_EQ(WatchlistMove::apply(*window, id, british, "gb"), Outcome::moved);
        } else {
            std::optional<std::string> checkDuringMove;
            const Outcome moved = WatchlistMove::apply(*window, id, british, "gb", [&] {
                if (!checkDuringMove) {
                    // The roles are swapped: the check now starts from the clock of the move.
                    // failureOf fails the test by itself if the check throws no StoreError.
                    checkDuringMove = failureOf([&] { checking.applyPriceCheck({american}, {1}, "us"); });
                }
                return now;
            });
            EXPECT_EQ(moved, Outcome::moved);
            // Shows that the hook ran, and guards the dereference below.
            ASSERT_TRUE(checkDuringMove);
            // Only a lock counts as the expected refusal; another store error would mean that the
            // check failed for a different reason.
            EXPECT_TRUE(StoreError::isLock(*checkDuringMove)) << "the check was saved between the move's read and "
                                                                 "its save: "
                                                              << *checkDuringMove;
            // Tried again after the move, the check finds no us row for app 1, so the American
            // price cannot reach the entry.
            EXPECT_TRUE(checking.applyPriceCheck({american}, {1}, "us").empty()) << "the moved entry was checked in us";
        }
        expectWhollyBritish();
    }
}

TEST_F(DataStoreTest, WatchedStorefrontsIdsAndPlatforms)
{
    put(watched(1, {}, "us"));
    put(watched(2, {}, "de"));
    WatchedApp odd = watched(3, {}, "us");
    odd.platformRaw = "watch";
    put(odd);
    WatchedApp pad = watched(1, {}, "us");
    pad.platformRaw = "ipad";
    put(pad);
    // The storefronts come back sorted and without repeats, although us was stored first and three
    // times.
    EXPECT_EQ(database->watchedStorefronts(), (std::vector<std::string>{"de", "us"}));
    // The ids keep their repeats: app 1 has a mac and an ipad row in us.
    EXPECT_EQ(database->watchedTrackIds("us"), (std::vector<std::int64_t>{1, 3, 1}));
    // The map has one platform per app. App 1 is reported as mac despite its later ipad row, and
    // the unknown watch of app 3 falls back to mac.
    EXPECT_EQ(database->watchedPlatforms("us"),
              (std::map<std::int64_t, Platform>{{1, Platform::mac}, {3, Platform::mac}}));
    EXPECT_TRUE(database->watchedTrackIds("gb").empty());
}

} // namespace korvane::test
