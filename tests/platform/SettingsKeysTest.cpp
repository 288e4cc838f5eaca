#include "platform/SettingsKeys.h"

#include "models/Date.h"
#include "models/DealPlatform.h"
#include "models/DealSort.h"
#include "models/DetailLayout.h"
#include "models/OwnedGrouping.h"
#include "models/Platform.h"
#include "models/ResultsLayout.h"
#include "models/Storefront.h"
#include "platform/StorefrontSetting.h"
#include "platform/UserDefaults.h"
#include "support/TempXdg.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

using StorefrontSettingTest = test::XdgTest;

TEST_F(StorefrontSettingTest, AStoredCodeIsCheckedAndAnythingElseIsTheUsersRegion)
{
    struct Row
    {
        const char* name;
        std::optional<nlohmann::json> stored;
        std::string expected;
    };

    const std::string region = Storefront::defaultCode();
    const std::vector<Row> rows{
        {"missing", std::nullopt, region},
        {"a code of the table", "gb", "gb"},
        {"upper case", "JP", "jp"},
        {"a code outside the table", "zz", "zz"},
        {"the fallback", SettingsKeys::storefrontCountry.fallback, region},
        {"a path", "u/s", region},
        {"a number", 3, region},
    };
    auto defaults = UserDefaults::standard();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored) {
            defaults.set(SettingsKeys::storefrontCountry.key, *row.stored);
        } else {
            defaults.remove(SettingsKeys::storefrontCountry.key);
        }
        EXPECT_EQ(readStorefrontCountry(defaults), row.expected);
    }
}

// A fallback stands for a missing key, so it must read the way the readers read a missing key.
TEST(SettingsKeysTest, EachFallbackReadsAsAMissingKey)
{
    using namespace SettingsKeys;
    EXPECT_EQ(platformFromRaw(selectedPlatform.fallback), Platform::mac);
    EXPECT_EQ(resultsLayoutFromRaw(resultsLayout.fallback), storedResultsLayout(std::nullopt));
    EXPECT_EQ(dealPlatformFromRaw(dealPlatform.fallback), storedDealPlatform(std::nullopt));
    EXPECT_EQ(storedDealSort(dealSort.fallback), storedDealSort(std::nullopt));
    EXPECT_FALSE(dealSortFromRaw(dealSort.fallback)) << "no order is chosen while the key is missing";
    EXPECT_EQ(ownedGroupingFromRaw(myAppsGrouping.fallback), OwnedGrouping::none);
    EXPECT_EQ(DetailLayout::decode(detailSectionLayout.fallback), DetailLayout::defaultLayout());
    EXPECT_FALSE(parseIso8601(myAppsLastUpdateCheck.fallback)) << "never checked";
    EXPECT_FALSE(std::isfinite(lastUpdateCheckDate.fallback)) << "never checked";
    EXPECT_TRUE(priceSeedPublishedStorefronts.fallback.empty());
}

} // namespace
} // namespace korvane
