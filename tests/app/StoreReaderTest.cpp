/*
 * Holds a read job open between its two fetches while the test thread commits through a writer
 * context, then checks what the job saw. Two promises fix the order: the job signals its first
 * read, the test saves and signals back, and the job reads again. The job's results are compared
 * only after waitForDone().
 */
#include "app/StoreReader.h"

#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/QtTestMain.h"

#include <future>
#include <set>
#include <vector>

using namespace korvane;

namespace {

// A collection with one member, saved together.
void saveCollectionWithMember(ModelContext& context, const std::string& name, std::int64_t trackId)
{
    AppCollection collection(name, "folder");
    context.insert(collection);
    CollectionEntry entry(test::appRecord(trackId, "App " + std::to_string(trackId)), Platform::mac, "us", "");
    entry.collection = collection.id;
    context.insert(entry);
    context.save();
}

} // namespace

class StoreReaderTest : public QObject
{
    Q_OBJECT

private slots:

    // A job reads the collections, then their members; a commit that lands between the two reads
    // (a new collection with its member) must not show the member without its collection.
    void aJobReadsOneSnapshotWhateverCommitsWhileItRuns()
    {
        Store store = Store::open(AppPaths::dataDir() / "store-reader.store");
        auto writer = store.newContext();
        saveCollectionWithMember(*writer, "Tools", 1);

        StoreReader reader(store);
        std::promise<void> firstRead;
        std::promise<void> committed;
        std::set<std::int64_t> collections;
        std::vector<CollectionEntry> members;
        // The job fills locals captured by reference, so they must outlive it. The shared future
        // can be copied along with the closure.
        reader.run([&, committedFuture = committed.get_future().share()](ModelContext& context) {
            for (const AppCollection& collection : context.fetch<AppCollection>()) {
                collections.insert(collection.id.value);
            }
            firstRead.set_value();
            committedFuture.wait();
            members = context.fetch<CollectionEntry>();
        });
        // Without this wait the commit could land before the first fetch, and both reads would see
        // it.
        firstRead.get_future().wait();
        saveCollectionWithMember(*writer, "Games", 2);
        committed.set_value();
        reader.waitForDone();

        QCOMPARE(collections.size(), std::size_t(1));
        // Had the second fetch seen the commit, members would hold 2 entries, and the one for
        // track 2 would point to a collection missing from the set.
        QCOMPARE(members.size(), std::size_t(1));
        for (const CollectionEntry& member : members) {
            QVERIFY2(member.collection && collections.contains(member.collection->value),
                     "a member was read without its collection");
        }

        // The next job sees the commit.
        std::size_t later = 0;
        reader.run([&later](ModelContext& context) { later = context.fetch<CollectionEntry>().size(); });
        reader.waitForDone();
        // Track 1 from the start plus track 2 from the commit.
        QCOMPARE(later, std::size_t(2));
    }
};

KORVANE_QTEST_MAIN(StoreReaderTest)
#include "StoreReaderTest.moc"
