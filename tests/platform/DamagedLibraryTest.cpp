/*
 * Checks that a library with one unreadable table reports the reason when that table is read,
 * while another table still answers in full. The fixture saves a healthy library and closes it;
 * the test then applies a damage, reopens the file and reads. Where the damage can be lifted, it
 * opens the library once more and expects the rows back.
 */
#include "support/DamagedLibrary.h"

#include "models/PricePoint.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "platform/StoreError.h"
#include "support/AppRecord.h"
#include "support/TempXdg.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace korvane {
namespace {

const Date kDay = Date::fromReferenceTime(700'000'000);

/// What a read of the watchlist answers: the number of rows, or the failure's text.
std::string readWatchlist(ModelContext& context)
{
    // Turning the failure into text lets one comparison serve both outcomes, and a failed check
    // can print what came back.
    try {
        return std::to_string(context.fetch<WatchedApp>().size()) + " rows";
    } catch (const StoreError& error) {
        return error.what();
    }
}

/// One way a table of the library becomes unreadable; what it holds lasts as long as the damage.
struct Damage
{
    const char* name;
    std::function<std::shared_ptr<void>()> apply;
    const char* reason;
    /// True when the same reads succeed once the damage is gone.
    bool passes;
};

class DamagedLibraryTest : public test::XdgTest, public ::testing::WithParamInterface<Damage>
{
protected:
    void SetUp() override
    {
        Store store = Store::open();
        // Both tables get 40 rows, with track ids 100 to 139, so a count shows whether a read was
        // complete.
        for (int i = 0; i < 40; ++i) {
            WatchedApp watched(test::appRecord(100 + i, "App " + std::to_string(i)), Platform::mac, "us", kDay);
            PricePoint point(100 + i, "us", 1.99, "USD", kDay, false);
            store.mainContext().insert(watched);
            store.mainContext().insert(point);
        }
        store.mainContext().save();
    }
};

TEST_P(DamagedLibraryTest, ReadsOfTheTableFailWithTheReasonAndOtherTablesStillRead)
{
    {
        // Declared before the store, so it is destroyed after it: the damage lasts for as long as
        // the store is open, and ends with this block.
        auto damage = GetParam().apply();
        Store store = Store::open();
        const std::string answer = readWatchlist(store.mainContext());
        EXPECT_NE(answer.find(GetParam().reason), std::string::npos) << "the read answered: " << answer;
        EXPECT_EQ(store.mainContext().fetch<PricePoint>().size(), 40u);
    }
    if (GetParam().passes) {
        Store store = Store::open();
        EXPECT_EQ(readWatchlist(store.mainContext()), "40 rows");
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedLibraryTest,
                         ::testing::Values(Damage{"DamagedPage",
                                                  [] {
                                                      test::damageTable(AppPaths::storeFile(), "ZWATCHEDAPP");
                                                      // There is nothing to hold or undo, because the
                                                      // damage is written into the file and outlasts the
                                                      // block.
                                                      return std::shared_ptr<void>();
                                                  },
                                                  "malformed", false},
                                           Damage{"IoError",
                                                  [] {
                                                      // The shared pointer still destroys the real type
                                                      // through its void form, and that ends the failing
                                                      // reads.
                                                      return std::make_shared<test::FailingTableReads>(
                                                          AppPaths::storeFile(), "ZWATCHEDAPP");
                                                  },
                                                  "I/O error", true}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace korvane
