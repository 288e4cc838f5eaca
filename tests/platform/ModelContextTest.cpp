/*
 * Checks the store through its contexts: changes gather in a context and reach the database
 * together at a save, and a write unit holds several saves together until its commit. Most tests
 * change records through the main context and then look from outside, with plain SQL on the store
 * file or through another context, because only that tells a stored row from a pending one. The
 * later tests make writers compete for the lock or have writes refused, and check that a unit is
 * written whole or not at all, with the reason told to the caller.
 */
#include "models/AppCollection.h"
#include "models/ChartCache.h"
#include "models/CollectionEntry.h"
#include "models/PricePoint.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ReadOnlyDatabase.h"
#include "platform/Store.h"
#include "platform/WriteUnit.h"
#include "support/AppRecord.h"
#include "support/FullDisk.h"
#include "support/HeldWriteLock.h"
#include "support/RefusedWrites.h"
#include "support/TempXdg.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <unordered_set>

namespace korvane {
namespace {

using Db = test::ReadOnlyDatabase;

const Date kStart = Date::fromReferenceTime(700'000'000);

// Opens the store file anew for each call, apart from any context, so pending changes do not
// count. The query must yield one integer; std::get throws for a value of another type.
std::int64_t rows(const std::string& sql)
{
    return std::get<std::int64_t>(Db(AppPaths::storeFile()).value(sql));
}

class ModelContextTest : public test::XdgTest
{
protected:
    // The base class is constructed before this member, so its set-up is in place when the store
    // opens. The context below refers into the store and has to be declared after it.
    Store store = Store::open();
    ModelContext& context = store.mainContext();

    // Three entries of a fresh collection, added a minute apart.
    AppCollection collectionWithThreeEntries()
    {
        AppCollection collection("Tools", "folder", kStart);
        context.insert(collection);
        // The entries are App 0, App 1 and App 2 at 0, 60 and 120 seconds, so App 2 is the newest.
        for (int i = 0; i < 3; ++i) {
            CollectionEntry entry(test::appRecord(100 + i, "App " + std::to_string(i)), Platform::mac, "us", "",
                                  kStart.addingSeconds(60 * i));
            // The insert above already gave the collection its identity, before any save, so the
            // entries can refer to it and all four records go into one save.
            entry.collection = collection.id;
            context.insert(entry);
        }
        context.save();
        return collection;
    }
};

TEST_F(ModelContextTest, DeletingACollectionDeletesItsEntriesAndNoOthers)
{
    AppCollection doomed = collectionWithThreeEntries();
    // The second collection shows that the cascade follows the reference and does not simply empty
    // the table.
    AppCollection kept = collectionWithThreeEntries();
    ASSERT_EQ(rows("SELECT count(*) FROM ZCOLLECTIONENTRY"), 6);

    context.remove(doomed);
    context.save();
    // Asks for the deleted collection's number directly, which would find entries left behind
    // without their owner.
    EXPECT_EQ(rows("SELECT count(*) FROM ZCOLLECTIONENTRY WHERE ZCOLLECTION = " + std::to_string(doomed.id.value)), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM ZCOLLECTIONENTRY"), 3);
    EXPECT_EQ(rows("SELECT count(*) FROM ZAPPCOLLECTION"), 1);
    EXPECT_EQ(context.fetchCount<CollectionEntry>(Predicate::equal("collection", kept.id)), 3);
}

TEST_F(ModelContextTest, DeletingOneEntryLeavesTheCollectionWithTheOthers)
{
    AppCollection collection = collectionWithThreeEntries();
    auto entries = collection.sortedEntries(context.fetch<CollectionEntry>());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front().name, "App 2") << "newest first";

    // The middle entry, App 1, so that the order of those on either side of it can be checked
    // afterwards.
    context.remove(entries[1]);
    context.save();
    auto left = collection.sortedEntries(context.fetch<CollectionEntry>());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].name, "App 2");
    EXPECT_EQ(left[1].name, "App 0");
    EXPECT_EQ(context.fetchCount<AppCollection>(), 1);
}

TEST_F(ModelContextTest, AnEntryAddedToACollectionDeletedInTheSameSaveGoesWithIt)
{
    AppCollection collection("Old", "folder", kStart);
    context.insert(collection);
    context.save();
    // The entry exists only as a pending insert when its collection is removed. A cascade that
    // looked at stored rows alone would miss it and leave it without a collection.
    CollectionEntry late(test::appRecord(1, "Late"), Platform::mac, "us", "", kStart);
    late.collection = collection.id;
    context.insert(late);
    context.remove(collection);
    context.save();
    EXPECT_EQ(rows("SELECT count(*) FROM ZCOLLECTIONENTRY"), 0);
}

TEST_F(ModelContextTest, TwoChartCachesWithOneKeyNeverStandTogether)
{
    ChartCache first("chart-mac-topFree-us-0", {1, 2}, kStart);
    context.insert(first);
    context.save();

    ChartCache second("chart-mac-topFree-us-0", {3}, kStart);
    context.insert(second);
    // A record of another model with nothing wrong in it, there to show that the failing cache
    // takes the whole save with it.
    PricePoint bystander(9, "us", 1.99, "USD", kStart, false);
    context.insert(bystander);
    EXPECT_THROW(context.save(), StoreError);
    EXPECT_EQ(rows("SELECT count(*) FROM ZCHARTCACHE"), 1);
    EXPECT_EQ(rows("SELECT count(*) FROM ZPRICEPOINT"), 0) << "a failed save writes nothing";
    EXPECT_TRUE(context.hasChanges()) << "the changes stay pending after a failure";

    // Replacing the cache in one save is fine: deletes are written before inserts.
    context.rollback();
    context.remove(first);
    ChartCache replacement("chart-mac-topFree-us-0", {4}, kStart);
    context.insert(replacement);
    context.save();
    auto caches = context.fetch<ChartCache>();
    ASSERT_EQ(caches.size(), 1u);
    EXPECT_EQ(caches[0].trackIds, (std::vector<std::int64_t>{4}));
}

TEST_F(ModelContextTest, FetchFiltersSortsAndLimitsWithBoundValues)
{
    // Each row is track, country, price and day. The rows are saved in an order that matches
    // neither price nor date, so a sorted result cannot come about by chance.
    const std::vector<std::tuple<std::int64_t, std::string, double, int>> points = {
        {1, "us", 4.99, 3}, {1, "us", 2.99, 1}, {1, "gb", 3.49, 2}, {2, "us", 0.0, 0}, {1, "us", 1.99, 2},
    };
    for (const auto& [trackId, country, price, day] : points) {
        PricePoint point(trackId, country, price, "USD", kStart.addingSeconds(86400.0 * day), false);
        context.insert(point);
    }
    context.save();

    FetchDescriptor latest;
    latest.predicate = Predicate::equal("trackId", std::int64_t{1}) && Predicate::equal("country", std::string("us"));
    latest.sortBy = {{"date", false}};
    latest.limit = 1;
    auto found = context.fetch<PricePoint>(latest);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].price, 4.99);

    // Without the limit, track 1 in "us" has the days 3, 1 and 2, and newest first gives the
    // prices 4.99, 1.99 and 2.99. The "gb" row of the same track must stay out.
    latest.limit.reset();
    std::vector<double> prices;
    for (const auto& point : context.fetch<PricePoint>(latest)) {
        prices.push_back(point.price);
    }
    EXPECT_EQ(prices, (std::vector<double>{4.99, 1.99, 2.99})) << "equal dates keep the order of saving";

    // The three are 2.99, 0.0 and 1.99, so the bound itself is included.
    EXPECT_EQ(context.fetchCount<PricePoint>(Predicate::lessOrEqual("price", 2.99)), 3);
    EXPECT_EQ(context.fetchCount<PricePoint>(!Predicate::equal("country", std::string("us"))), 1);
    EXPECT_EQ(context.fetchCount<PricePoint>(Predicate::in("trackId", {std::int64_t{2}, std::int64_t{3}})), 1);
    // An empty set matches no row; it must be neither an SQL error nor a condition that is left
    // out.
    EXPECT_EQ(context.fetchCount<PricePoint>(Predicate::in("trackId", {})), 0);
    EXPECT_EQ(context.fetchCount<PricePoint>(Predicate::equal("isBackfill", false)), 5);
    // Days 3, 2 and 2 match. The point on day 1 lies on the bound and is excluded.
    EXPECT_EQ(context.fetchCount<PricePoint>(Predicate::greater("date", kStart.addingSeconds(86400.0))), 3);
    EXPECT_EQ(context.fetchCount<PricePoint>(Predicate::isAbsent("currency")), 0);
    // Pasted into the SQL text, this value would close the quote and match all five rows. Bound as
    // a value it is just a country that no row has.
    EXPECT_EQ(context.fetchCount<PricePoint>(Predicate::equal("country", std::string("us' OR '1'='1"))), 0)
        << "a value is data, never SQL";
}

TEST_F(ModelContextTest, AnUnknownAttributeOrAMismatchedValueIsRefused)
{
    // Attribute names become part of the SQL and cannot be bound like values, so a name the model
    // does not have must be refused before a statement is built from it.
    EXPECT_THROW(context.fetchCount<PricePoint>(Predicate::equal("ZPRICE; DROP TABLE ZPRICEPOINT", 1.0)), StoreError);
    // SQLite itself would compare text with a number without complaint and return a misleading
    // count, so the mismatch has to raise an error.
    EXPECT_THROW(context.fetchCount<PricePoint>(Predicate::equal("price", std::string("cheap"))), StoreError);
    FetchDescriptor unknownSort;
    unknownSort.sortBy = {{"cost", true}};
    EXPECT_THROW(context.fetch<PricePoint>(unknownSort), StoreError);
}

TEST_F(ModelContextTest, ContextsSeeEachOthersSavedChangesOnlyAndRecordsCompareByIdentity)
{
    auto other = store.newContext();
    WatchedApp watched(test::appRecord(7, "Seven"), Platform::mac, "us", kStart);
    context.insert(watched);
    EXPECT_EQ(other->fetchCount<WatchedApp>(), 0) << "unsaved changes stay in their context";
    context.save();

    auto seen = other->fetch<WatchedApp>();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], watched) << "a fetch in another context gives an equal record";
    EXPECT_EQ(std::hash<WatchedApp>{}(seen[0]), std::hash<WatchedApp>{}(watched));

    seen[0].targetPrice = 0.99;
    seen[0].name = "Renamed";
    other->update(seen[0]);
    other->save();
    // Reads the row as the other context saved it, although this context inserted the record and
    // the local copy still has the old name.
    auto reread = context.record<WatchedApp>(watched.id);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->targetPrice, 0.99);
    EXPECT_EQ(reread->name, "Renamed");

    // Two records with the same content that were never inserted are unequal, so equality does not
    // come from comparing fields.
    WatchedApp twin(test::appRecord(7, "Seven"), Platform::mac, "us", kStart);
    EXPECT_NE(twin, WatchedApp(test::appRecord(7, "Seven"), Platform::mac, "us", kStart)) << "new records differ";
    // The three copies differ in name and target price but share one identity, so the set keeps
    // one of them.
    std::unordered_set<WatchedApp> set{watched, seen[0], *reread};
    EXPECT_EQ(set.size(), 1u);
}

// A unit holds the write lock from its first read to its commit: another writer, told not to wait,
// is refused while it is open, whether it saves plainly or in a unit of its own, and afterwards
// reads what the unit committed.
TEST_F(ModelContextTest, AWriteUnitKeepsOtherWritersOutFromItsReadToItsCommit)
{
    for (bool otherUsesAUnit : {false, true}) {
        SCOPED_TRACE(otherUsesAUnit ? "the other writer opens a unit" : "the other writer saves plainly");
        WatchedApp watched(test::appRecord(7, "Seven", 4.99), Platform::mac, "us", kStart);
        context.insert(watched);
        context.save();
        // With no time to wait, a writer that meets the lock fails at once, and the refusal can be
        // checked on this one thread.
        store.setBusyTimeout(std::chrono::milliseconds(0));
        auto other = store.newContext();
        // Reads the price, adds one and writes it back, with a missing price counting as 0. Two
        // raises in turn give 2.0; if both started from the same read, the result would be 1.0.
        const auto raiseTarget = [&watched](ModelContext& writer) {
            writer.amend<WatchedApp>(watched.id,
                                     [](WatchedApp& row) { row.targetPrice = row.targetPrice.value_or(0) + 1; });
        };
        const auto otherWrites = [&] {
            if (otherUsesAUnit) {
                WriteUnit::apply(*other, raiseTarget);
            } else {
                raiseTarget(*other);
                other->save();
            }
        };

        {
            WriteUnit unit(context);
            raiseTarget(context);
            EXPECT_THROW(otherWrites(), StoreError) << "another writer got in while the unit was open";
            // The failed writer still has its raise pending. It is dropped so that the second
            // attempt below raises the price once, from the value the unit committed.
            other->rollback();
            context.save();
            // Reading is possible while the unit holds the write lock, and shows the last
            // committed state, in which no target price is set.
            EXPECT_EQ(other->record<WatchedApp>(watched.id)->targetPrice, std::nullopt)
                << "a save inside a unit is seen before the unit commits";
            unit.commit();
        }
        otherWrites();
        EXPECT_EQ(context.record<WatchedApp>(watched.id)->targetPrice, 2.0) << "one of the two raises was lost";
    }
}

// A writer that cannot get the lock at once waits for the unit and then reads what it committed.
TEST_F(ModelContextTest, AWriterWaitsForTheUnitAndReadsWhatItCommitted)
{
    WatchedApp watched(test::appRecord(7, "Seven", 4.99), Platform::mac, "us", kStart);
    context.insert(watched);
    context.save();
    const auto raiseTarget = [&watched](ModelContext& writer) {
        writer.amend<WatchedApp>(watched.id,
                                 [](WatchedApp& row) { row.targetPrice = row.targetPrice.value_or(0) + 1; });
    };
    auto other = store.newContext();
    // Declared outside the block because the thread outlives the unit: it can finish only after
    // the unit has committed and let go of the lock.
    std::thread waiting;
    {
        WriteUnit unit(context);
        raiseTarget(context);
        // Started while the unit is open, so its read cannot come before the commit. The result is
        // 2.0 whether the thread meets the lock or gets to run only afterwards.
        waiting = std::thread([&] { WriteUnit::apply(*other, raiseTarget); });
        context.save();
        unit.commit();
    }
    // The other context is used by the thread alone, and the result is read only after the join.
    waiting.join();
    EXPECT_EQ(context.record<WatchedApp>(watched.id)->targetPrice, 2.0) << "one of the two raises was lost";
}

// Once the store's waits are abandoned, a writer that waits for another connection's lock gives
// up at once, and a later one does not wait at all, though the lock is still held and the busy
// time-out long; without the lock writes go on as before.
TEST_F(ModelContextTest, AbandonedWaitsEndAtOnceWhileTheLockIsStillHeld)
{
    // Twice the bound of 30 seconds checked below, so a wait that ended by running out would be
    // told apart from one that was abandoned.
    store.setBusyTimeout(std::chrono::seconds(60));
    auto waiting = store.newContext();
    auto later = store.newContext();
    const auto watch = [](ModelContext& writer, std::int64_t trackId) {
        WatchedApp watched(test::appRecord(trackId, "Held"), Platform::mac, "us", kStart);
        writer.insert(watched);
        writer.save();
    };
    // Written by the waiting thread and read after the join, which orders the two without a lock.
    // It stays empty if the write went through, and the comparison then fails.
    std::optional<std::string> waitedFor;
    const auto started = std::chrono::steady_clock::now();
    {
        test::HeldWriteLock lock(store);
        std::thread waiter([&] {
            try {
                watch(*waiting, 1);
            } catch (const StoreError& failure) {
                waitedFor = failure.reason();
            }
        });
        // May come before or after the thread has begun to wait; in both cases the thread has to
        // end with the refusal.
        store.abandonWaits();
        waiter.join();
        EXPECT_EQ(waitedFor, std::optional<std::string>("database is locked"));
        EXPECT_THROW(watch(*later, 2), StoreError) << "a writer waited after the waits were abandoned";
        // Drops the record for track 2. Otherwise the save for track 3 would write it too, and the
        // count at the end would be 2.
        later->rollback();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the busy time-out ran out";
    }
    watch(*later, 3);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ZWATCHEDAPP"), 1);
}

TEST_F(ModelContextTest, AUnitLeftWithoutItsCommitWritesNothingAndTellsNoObserver)
{
    std::vector<std::string> told;
    // The observer refers to the local list above, while the store outlives this test's body. It
    // is therefore removed at the end by its token.
    const int token = store.addSaveObserver(
        [&told](const SaveNotice& notice) { told.insert(told.end(), notice.models.begin(), notice.models.end()); });
    {
        WriteUnit unit(context);
        WatchedApp watched(test::appRecord(7, "Seven"), Platform::mac, "us", kStart);
        context.insert(watched);
        context.save();
        EXPECT_TRUE(told.empty()) << "observers were told of a save the unit had not committed";
    }
    // Counted in a new context, so that nothing still pending in the first one can be taken for a
    // stored row.
    EXPECT_EQ(store.newContext()->fetchCount<WatchedApp>(), 0);
    EXPECT_TRUE(told.empty());

    // The identities the abandoned unit reserved are free again for other contexts; the context
    // that reserved them must not hand them out as well.
    auto other = store.newContext();
    // Two inserts take at least one more identity than the unit had reserved, so the first context
    // would collide if it went on counting from its own reservation.
    for (std::int64_t trackId : {8, 9}) {
        WatchedApp elsewhere(test::appRecord(trackId, "Elsewhere"), Platform::mac, "us", kStart);
        other->insert(elsewhere);
    }
    other->save();
    WatchedApp after(test::appRecord(10, "Ten"), Platform::mac, "us", kStart);
    EXPECT_NO_THROW(WriteUnit::apply(context, [&after](ModelContext& writer) { writer.insert(after); }))
        << "an identity reserved in the abandoned unit was handed out twice";
    // Tracks 8, 9 and 10; track 7 went with its unit. The observer heard of two saves, the one in
    // the other context and the committed unit.
    EXPECT_EQ(store.newContext()->fetchCount<WatchedApp>(), 3);
    EXPECT_EQ(told, (std::vector<std::string>{"WatchedApp", "WatchedApp"}));
    store.removeSaveObserver(token);
}

// A unit left by an exception forgets what was changed in it: the next save on the context, an
// unrelated one, writes its own change only, under an identity of its own.
TEST_F(ModelContextTest, AChangeOfAnAbandonedUnitIsNeverSavedLater)
{
    WatchedApp abandoned(test::appRecord(7, "Seven"), Platform::mac, "us", kStart);
    // The exception leaves the scope of the unit before any save, so the insert is still only
    // pending when the unit is destroyed. The record is declared outside to have its identity
    // compared later.
    const auto insertThenFail = [&] {
        WriteUnit unit(context);
        context.insert(abandoned);
        throw StoreError("the import stopped halfway");
    };
    EXPECT_THROW(insertThenFail(), StoreError);

    WatchedApp later(test::appRecord(8, "Eight"), Platform::mac, "us", kStart);
    // Would fail or write two rows if the pending insert had survived the unit.
    EXPECT_NO_THROW(WriteUnit::apply(context, [&later](ModelContext& writer) { writer.insert(later); }))
        << "the next save failed on what the abandoned unit left";
    EXPECT_NE(later.id, abandoned.id);
    const auto stored = store.newContext()->fetch<WatchedApp>();
    ASSERT_EQ(stored.size(), 1u) << "the abandoned unit's insert was saved by the next save";
    EXPECT_EQ(stored[0].trackId, 8);
}

// A unit opened inside another joins it: the two commit together, and when either part ends
// without its commit, nothing of the whole is written and the context is clean for the next save.
TEST_F(ModelContextTest, AJoinedUnitCommitsOrFailsWithTheUnitItJoined)
{
    enum class Ending
    {
        bothCommit,
        innerFailsAndOuterGoesOn,
        outerFailsAfterInnerCommitted,
    };
    const std::vector<std::pair<const char*, Ending>> endings = {
        {"both commit", Ending::bothCommit},
        {"the inner unit fails and the outer one goes on to commit", Ending::innerFailsAndOuterGoesOn},
        {"the outer unit fails after the inner one committed", Ending::outerFailsAfterInnerCommitted},
    };
    // Counted up before each use, so no record of one ending shares its track with a record of
    // another.
    std::int64_t trackId = 100;
    for (const auto& [name, ending] : endings) {
        SCOPED_TRACE(name);
        // Rows from the earlier endings stay in the store, so the counts below are relative to
        // this one.
        const std::int64_t before = store.newContext()->fetchCount<WatchedApp>();
        WatchedApp outer(test::appRecord(++trackId, "Outer"), Platform::mac, "us", kStart);
        WatchedApp inner(test::appRecord(++trackId, "Inner"), Platform::mac, "us", kStart);
        const auto work = [&] {
            WriteUnit unit(context);
            context.insert(outer);
            // The failure of the inner part is swallowed here, as a caller might do. The outer
            // unit must still refuse to commit, since the inner part's changes belong to it.
            try {
                WriteUnit joined(context);
                context.insert(inner);
                context.save();
                if (ending == Ending::innerFailsAndOuterGoesOn) {
                    throw StoreError("the inner part failed");
                }
                joined.commit();
            } catch (const StoreError&) {
            }
            // After a failed inner part the error may come from this save or from the commit; the
            // test asks only that the work as a whole throws.
            context.save();
            if (ending == Ending::outerFailsAfterInnerCommitted) {
                throw StoreError("the outer part failed");
            }
            unit.commit();
        };
        if (ending == Ending::bothCommit) {
            EXPECT_NO_THROW(work());
            EXPECT_EQ(store.newContext()->fetchCount<WatchedApp>(), before + 2);
            continue;
        }
        EXPECT_THROW(work(), StoreError);
        EXPECT_EQ(store.newContext()->fetchCount<WatchedApp>(), before) << "a part of a failed unit was written";
        // An unrelated record saved afterwards must add exactly one row, which shows that neither
        // the outer nor the inner record is still pending in the context.
        WatchedApp next(test::appRecord(++trackId, "Next"), Platform::mac, "us", kStart);
        EXPECT_NO_THROW(WriteUnit::apply(context, [&next](ModelContext& writer) { writer.insert(next); }));
        EXPECT_EQ(store.newContext()->fetchCount<WatchedApp>(), before + 1)
            << "the next save carried what the failed unit left";
    }
}

// A save that fails inside a unit fails the whole unit, for the reason SQLite gave: later saves of
// the unit write nothing on their own, and its commit says why, whether the failure ended SQLite's
// transaction (as a full disk does) or only its statement, and whether the caller kept the refused
// change pending or dropped it and went on with others.
TEST_F(ModelContextTest, AUnitFailsWholeAtItsFirstFailedSaveForItsReason)
{
    const std::vector<std::pair<const char*, test::Refusal>> refusals = {
        {"the statement fails", test::Refusal::statement},
        {"the transaction is rolled back", test::Refusal::transaction},
    };
    std::int64_t trackId = 200;
    for (const auto& [name, refusal] : refusals) {
        for (const bool dropsRefused : {false, true}) {
            SCOPED_TRACE(std::string(name) + (dropsRefused ? ", the refused change dropped" : ""));
            // Refuses writes to the price points alone. The watched apps before and after would be
            // accepted, so their absence from the store is the work of the unit and not of the
            // refusal.
            test::refuseWrites(store.file(), "ZPRICEPOINT", refusal);
            WatchedApp before(test::appRecord(++trackId, "Before"), Platform::mac, "us", kStart);
            PricePoint refused(trackId, "us", 1.99, "USD", kStart, false);
            WatchedApp after(test::appRecord(++trackId, "After"), Platform::mac, "us", kStart);
            // Both stay empty if no error is thrown, and the comparisons after the block then
            // fail.
            std::string saveTold;
            std::string commitTold;
            {
                WriteUnit unit(context);
                context.insert(before);
                // This save succeeds inside the unit, and its row must vanish all the same once
                // the next save fails.
                context.save();
                context.insert(refused);
                EXPECT_THROW(context.save(), StoreError);
                if (dropsRefused) {
                    // In this case the next save holds only a record that the database would
                    // accept, and it must still fail. Without the rollback the refused price point
                    // is pending again beside it.
                    context.rollback();
                }
                context.insert(after);
                try {
                    context.save();
                } catch (const StoreError& failure) {
                    // The bare reason as SQLite gave it; the commit below is checked for its full
                    // message, which puts a sentence in front of the same reason.
                    saveTold = failure.reason();
                }
                try {
                    unit.commit();
                } catch (const StoreError& failure) {
                    commitTold = failure.what();
                }
            }
            EXPECT_EQ(saveTold, test::kRefusedWriteReason) << "a save after the failed one was made";
            EXPECT_EQ(commitTold, std::string("Could not save the changes: ") + test::kRefusedWriteReason);
            EXPECT_EQ(store.newContext()->fetchCount<WatchedApp>(), 0) << "a part of the failed unit was written";

            // Lifted before the follow-up save, which checks that the context can be used again
            // after the failed unit.
            test::allowWrites(store.file(), "ZPRICEPOINT");
            WatchedApp next(test::appRecord(++trackId, "Next"), Platform::mac, "us", kStart);
            EXPECT_NO_THROW(WriteUnit::apply(context, [&next](ModelContext& writer) { writer.insert(next); }));
            EXPECT_EQ(store.newContext()->fetchCount<WatchedApp>(), 1);
            // Empties the table again, because the next round expects to find no rows.
            context.remove(next);
            context.save();
        }
    }
}

// A full disk is named as such: met by a change, and met by the store's opening, where SQLite
// grows the shared memory and calls its failure an I/O error.
TEST_F(ModelContextTest, AFullDiskIsNamedAsSuch)
{
    WatchedApp kept(test::appRecord(400, "Kept"), Platform::mac, "us", kStart);
    context.insert(kept);
    context.save();
    {
        SCOPED_TRACE("a change");
        test::FullDisk full(store.file());
        WatchedApp refused(test::appRecord(401, "Refused"), Platform::mac, "us", kStart);
        // A try block rather than EXPECT_THROW, since the text of the error is checked.
        // ADD_FAILURE reports the case in which nothing was thrown.
        try {
            WriteUnit::apply(context, [&](ModelContext& writer) { writer.insert(refused); });
            ADD_FAILURE() << "saved on a full disk";
        } catch (const StoreError& failure) {
            EXPECT_EQ(failure.reason(), "database or disk is full");
        }
        // The row saved earlier is still there and readable while the disk is full, and the
        // refused one is not.
        EXPECT_EQ(store.newContext()->fetchCount<WatchedApp>(), 1);
    }
    {
        SCOPED_TRACE("the store's opening");
        const auto file = AppPaths::dataDir() / "closed.store";
        // Creates the file and closes the store at once, as the returned object is dropped. The
        // second opening then meets the full disk with an existing store.
        Store::open(file);
        test::FullDisk full(file);
        try {
            Store::open(file);
            ADD_FAILURE() << "opened on a full disk";
        } catch (const StoreError& failure) {
            const std::string told = failure.what();
            // Only the end of the message is compared; the whole text is printed if it does not
            // match.
            EXPECT_TRUE(told.ends_with(": database or disk is full")) << told;
        }
    }
}

// A joined unit that fails tells the unit it joined why, even when the joined part swallowed it.
TEST_F(ModelContextTest, AJoinedUnitThatFailsTellsItsReasonThroughTheUnitItJoined)
{
    test::refuseWrites(store.file(), "ZWATCHEDAPP");
    WatchedApp refused(test::appRecord(300, "Refused"), Platform::mac, "us", kStart);
    try {
        WriteUnit::apply(context, [&](ModelContext& writer) {
            // The inner failure comes back as false, not as an exception, and the outer change
            // returns normally. The error caught below must therefore come from the outer unit,
            // which remembers why its part failed.
            EXPECT_FALSE(WriteUnit::applyOrForget(writer, [&](ModelContext& inner) { inner.insert(refused); }));
        });
        ADD_FAILURE() << "the unit committed";
    } catch (const StoreError& failure) {
        EXPECT_EQ(failure.reason(), test::kRefusedWriteReason);
        EXPECT_EQ(failure.what(), std::string("Could not save the changes: ") + test::kRefusedWriteReason);
    }
    test::allowWrites(store.file(), "ZWATCHEDAPP");
}

// A joined part whose change throws before anything is saved (a read that failed) fails the unit
// it joined for that reason, not for a part left unfinished, and nothing of the unit is written.
TEST_F(ModelContextTest, AJoinedChangeThatThrowsFailsTheUnitForItsOwnReason)
{
    // The first error carries its reason apart from its message; the second is no StoreError and
    // has only its message. Both must reach the caller as a StoreError with the same reason.
    const std::vector<std::pair<const char*, std::function<void()>>> failures = {
        {"a store read failed",
         [] {
             throw StoreError("Could not read the watchlist: disk I/O error", "disk I/O error");
         }},
        {"another error",
         [] {
             throw std::runtime_error("disk I/O error");
         }},
    };
    std::int64_t trackId = 400;
    for (const auto& [name, fail] : failures) {
        SCOPED_TRACE(name);
        WatchedApp outer(test::appRecord(++trackId, "Outer"), Platform::mac, "us", kStart);
        try {
            WriteUnit::apply(context, [&](ModelContext& writer) {
                // Pending before the inner part fails, so it would be written if the outer unit
                // still committed.
                writer.insert(outer);
                EXPECT_FALSE(WriteUnit::applyOrForget(writer, [&](ModelContext&) { fail(); }));
            });
            ADD_FAILURE() << "the unit committed";
        } catch (const StoreError& failure) {
            EXPECT_EQ(failure.reason(), "disk I/O error");
        }
        EXPECT_EQ(store.newContext()->fetchCount<WatchedApp>(), 0) << "a part of the failed unit was written";
    }
}

TEST_F(ModelContextTest, AChangeIsMeasuredAgainstTheUnitsReadAndARecordReadElsewhereIsWrittenWhole)
{
    WatchedApp watched(test::appRecord(7, "Seven", 4.99), Platform::mac, "us", kStart);
    context.insert(watched);
    context.save();
    auto other = store.newContext();

    // A copy read before the unit and outside any other, with the old name and no target price. It
    // is kept to be written back later.
    WatchedApp kept = *other->record<WatchedApp>(watched.id);
    WriteUnit::apply(context, [&watched](ModelContext& writer) {
        writer.amend<WatchedApp>(watched.id, [](WatchedApp& row) { row.name = "Renamed"; });
        writer.save();
        // The second change must start from the row as the save above left it. Measured against an
        // older read, it could put the old name back.
        writer.amend<WatchedApp>(watched.id, [](WatchedApp& row) { row.targetPrice = 0.99; });
    });
    auto stored = other->record<WatchedApp>(watched.id);
    EXPECT_EQ(stored->name, "Renamed");
    EXPECT_EQ(stored->targetPrice, 0.99);

    kept.sellerName = "Maker";
    // The context has no read of a unit to compare this record with, so all its fields are
    // written, and the name goes back from "Renamed" to "Seven" along with the new seller.
    other->update(kept);
    other->save();
    stored = context.record<WatchedApp>(watched.id);
    EXPECT_EQ(stored->name, "Seven") << "a record read outside a unit is written whole";
    EXPECT_EQ(stored->sellerName, "Maker");

    // This unit is never committed and ends with the test, as the checks below only look at what
    // becomes pending.
    WriteUnit unit(context);
    // Changing a row that does not exist is reported by the result, not by an exception.
    EXPECT_FALSE(context.amend<WatchedApp>(RecordId{9999}, [](WatchedApp& row) { row.name = "None"; }));
    auto before = context.record<WatchedApp>(watched.id);
    context.update(*before);
    EXPECT_FALSE(context.hasChanges()) << "a record handed back unchanged is no change";
}

TEST_F(ModelContextTest, PendingChangesCoalesceUntilTheSave)
{
    PricePoint changed(1, "us", 1.0, std::nullopt, kStart, false);
    context.insert(changed);
    changed.price = 2.0;
    // The record is still a pending insert, so the new price goes into that insert and one row
    // with 2.0 is written.
    context.update(changed);
    PricePoint dropped(2, "us", 1.0, std::nullopt, kStart, false);
    context.insert(dropped);
    // The removal cancels the pending insert, and the save has nothing to do for this record.
    context.remove(dropped);
    context.save();
    auto points = context.fetch<PricePoint>();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].price, 2.0);
    EXPECT_FALSE(context.hasChanges());

    EXPECT_THROW(context.insert(points[0]), StoreError) << "a stored record cannot be inserted twice";
    PricePoint never(3, "us", 1.0, std::nullopt, kStart, false);
    // This record was never inserted and has no row to update, so the call is refused at once and
    // not at the save.
    EXPECT_THROW(context.update(never), StoreError);
}

TEST_F(ModelContextTest, IdentitiesStayUniqueAcrossContextsAndAreNeverReused)
{
    auto other = store.newContext();
    std::unordered_set<std::int64_t> ids;
    // Both contexts hold unsaved inserts at the same time, so neither can learn from the table
    // which identities the other has taken. The 40 rounds yield 80 identities, all different
    // before the first save.
    for (int i = 0; i < 40; ++i) {
        PricePoint a(1, "us", i, std::nullopt, kStart, false);
        PricePoint b(2, "us", i, std::nullopt, kStart, false);
        context.insert(a);
        other->insert(b);
        ids.insert(a.id.value);
        ids.insert(b.id.value);
    }
    context.save();
    other->save();
    EXPECT_EQ(ids.size(), 80u);
    EXPECT_EQ(rows("SELECT count(*) FROM ZPRICEPOINT"), 80);

    // Takes the row with the highest price, one from the last round. Its identity stays in the set
    // although the row is deleted, so handing it out again would show below.
    auto last = context.fetch<PricePoint>({std::nullopt, {{"price", false}}, 1})[0];
    context.remove(last);
    context.save();
    // A second store on the same file cannot know what the first one holds in memory. The used
    // identities must therefore be recorded in the file, beyond what the remaining rows show.
    Store reopened = Store::open();
    PricePoint fresh(3, "us", 0, std::nullopt, kStart, false);
    reopened.mainContext().insert(fresh);
    EXPECT_FALSE(ids.contains(fresh.id.value));
}

TEST_F(ModelContextTest, ObserversLearnWhichModelsASaveChanged)
{
    std::vector<SaveNotice> notices;
    int token = store.addSaveObserver([&](const SaveNotice& notice) { notices.push_back(notice); });
    AppCollection collection = collectionWithThreeEntries();
    // One save gives one notice. Three entries were written, yet their model is named once in it.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].context, &context);
    EXPECT_EQ(notices[0].models, (std::vector<std::string>{"AppCollection", "CollectionEntry"}));

    context.save();
    EXPECT_EQ(notices.size(), 1u) << "a save without changes announces nothing";

    auto other = store.newContext();
    // The record comes from the first context and was never fetched in this one; its identity is
    // enough to remove the row.
    other->remove(collection);
    other->save();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].models, (std::vector<std::string>{"AppCollection", "CollectionEntry"}))
        << "the cascade changes the entries too";

    // Also ends the observer's use of the local list before the test returns.
    store.removeSaveObserver(token);
    PricePoint point(1, "us", 1, std::nullopt, kStart, false);
    context.insert(point);
    context.save();
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(ModelContextTest, AnUpdateOfARowAnotherContextDeletedChangesNothing)
{
    WatchedApp watched(test::appRecord(7, "Seven"), Platform::mac, "us", kStart);
    context.insert(watched);
    context.save();
    auto other = store.newContext();
    other->remove(watched);
    other->save();

    watched.name = "Ghost";
    // The local record still has its identity, but the row behind it is gone. The update must
    // match nothing and must not bring the row back as a new one.
    context.update(watched);
    EXPECT_NO_THROW(context.save());
    EXPECT_EQ(context.fetchCount<WatchedApp>(), 0);
}

} // namespace
} // namespace korvane
