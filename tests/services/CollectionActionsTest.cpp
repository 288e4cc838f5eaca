#include "services/CollectionActions.h"

#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/TempXdg.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

class CollectionActionsTest : public test::XdgTest
{
protected:
    Store store = Store::open(xdg.root() / "collections.store");
    ModelContext& context = store.mainContext();

    std::vector<CollectionEntry> entriesOf(const AppCollection& collection)
    {
        for (const FiledCollection& filed : CollectionActions::fetchAll(context)) {
            if (filed.collection.id == collection.id) {
                return filed.entries;
            }
        }
        return {};
    }
};

TEST_F(CollectionActionsTest, CreatesWithTheFirstAppAndFilesEachStorefrontOnce)
{
    const FirstEntry first{test::appRecord(1, "Alpha"), Platform::iphone, "us"};
    const auto games = CollectionActions::create(context, "Games", first);
    ASSERT_TRUE(games);
    EXPECT_EQ(games->symbolName, "folder");
    EXPECT_FALSE(CollectionActions::create(context, "", first));

    // Already filed under us: nothing more; under gb a second entry.
    using Filing = CollectionActions::Filing;
    EXPECT_EQ(CollectionActions::add(context, test::appRecord(1, "Alpha"), Platform::mac, "us", games->id),
              Filing::alreadyFiled);
    EXPECT_EQ(CollectionActions::add(context, test::appRecord(1, "Alpha"), Platform::mac, "gb", games->id),
              Filing::added);
    const auto entries = entriesOf(*games);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].platform(), Platform::iphone);
    EXPECT_TRUE(CollectionActions::contains(entries, 1, "gb"));
    EXPECT_FALSE(CollectionActions::contains(entries, 1, "GB"));
    EXPECT_FALSE(CollectionActions::contains(entries, 2, "us"));

    // A collection deleted meanwhile gets nothing, and says so.
    CollectionActions::deleteCollection(context, games->id);
    EXPECT_EQ(CollectionActions::add(context, test::appRecord(2, "Beta"), Platform::mac, "us", games->id),
              Filing::collectionGone);
}

TEST_F(CollectionActionsTest, RemovingTakesEveryDuplicateOfTheStorefrontOnly)
{
    const auto tools = CollectionActions::create(context, "Tools");
    ASSERT_TRUE(tools);
    for (const std::string country : {"us", "us", "gb"}) {
        CollectionEntry entry(test::appRecord(7, "Seven"), Platform::mac, country, "");
        entry.collection = tools->id;
        context.insert(entry);
    }
    context.save();
    CollectionActions::remove(context, 7, "us", tools->id);
    const auto left = entriesOf(*tools);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].country, "gb");
}

TEST_F(CollectionActionsTest, NotesAndDeletionsReachTheStore)
{
    const auto tools =
        CollectionActions::create(context, "Tools", FirstEntry{test::appRecord(3, "Three"), Platform::mac, "us"});
    const auto other =
        CollectionActions::create(context, "Other", FirstEntry{test::appRecord(4, "Four"), Platform::mac, "us"});
    ASSERT_TRUE(tools && other);
    const CollectionEntry entry = entriesOf(*tools).at(0);
    CollectionActions::setNote(context, entry.id, "Try the beta\nnext week");
    EXPECT_EQ(store.newContext()->record<CollectionEntry>(entry.id)->note, "Try the beta\nnext week");

    CollectionActions::deleteCollection(context, tools->id);
    const auto filed = CollectionActions::fetchAll(context);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].collection.name, "Other");
    EXPECT_EQ(context.fetchCount<CollectionEntry>(), 1);
    // A note for an entry deleted meanwhile writes nothing, and says so.
    EXPECT_FALSE(CollectionActions::setNote(context, entry.id, "late"));
    EXPECT_FALSE(context.hasChanges());
}

} // namespace
} // namespace korvane
