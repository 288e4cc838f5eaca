#include "support/RowFolders.h"

#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "platform/UserDefaults.h"
#include "support/AppRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

namespace korvane {
namespace {

using ::testing::HasSubstr;

// What one test of a Qt test class stored is not where the next one looks.
TEST(RowFoldersTest, EachTestHasAStoreAndSettingsOfItsOwn)
{
    test::RowFolders folders;
    folders.begin();
    const auto firstStore = AppPaths::storeFile();
    {
        Store store = Store::open();
        WatchedApp watched = test::watchedRecord(7);
        store.mainContext().insert(watched);
        store.mainContext().save();
    }
    UserDefaults::standard().set(SettingsKeys::hasOnboarded.key, true);
    EXPECT_EQ(folders.end(), "");
    EXPECT_FALSE(std::filesystem::exists(firstStore)) << "the folders of the test before stay";

    folders.begin();
    EXPECT_NE(AppPaths::storeFile(), firstStore);
    Store store = Store::open();
    EXPECT_EQ(store.mainContext().fetchCount<WatchedApp>(), 0);
    EXPECT_FALSE(UserDefaults::standard().boolean(SettingsKeys::hasOnboarded.key).has_value());
}

// A connection of a test still open at its end is named there, with its log and shared memory.
TEST(RowFoldersTest, AStoreATestLeftOpenIsNamedAtItsEnd)
{
    test::RowFolders folders;
    folders.begin();
    std::optional<Store> left(Store::open());
    EXPECT_EQ(left->mainContext().fetchCount<WatchedApp>(), 0);

    const std::string told = folders.end();
    EXPECT_THAT(told, HasSubstr("Still open after the test: "));
    EXPECT_THAT(told, HasSubstr("/Korvane/default.store"));
    EXPECT_THAT(told, HasSubstr("/Korvane/default.store-shm"));
    left.reset();
}

} // namespace
} // namespace korvane
