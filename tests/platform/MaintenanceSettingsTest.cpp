/*
 * Checks that maintenance thresholds fall back to defaults one by one and keep their order.
 */
#include "platform/MaintenanceSettings.h"

#include "support/TempXdg.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using MaintenanceSettingsTest = test::XdgTest;

TEST_F(MaintenanceSettingsTest, ReadsStoredThresholdsWithDefaultsForMissingOnes)
{
    auto defaults = UserDefaults::standard();
    EXPECT_EQ(readMaintenanceThresholds(defaults), (MaintenanceThresholds{6, 12, 24}));

    // Slowing at 10 leaves no room for stale at 5, so stale is raised to 11, one month past
    // slowing; abandoned keeps its default of 24.
    defaults.set("maintenanceSlowingAfterMonths", 10);
    defaults.set("maintenanceStaleAfterMonths", 5);
    EXPECT_EQ(readMaintenanceThresholds(defaults), (MaintenanceThresholds{10, 11, 24}));

    defaults.set("maintenanceAbandonedAfterMonths", "forever");
    EXPECT_EQ(readMaintenanceThresholds(defaults).abandoned, 24) << "a value that is not a number reads as missing";
}

} // namespace
} // namespace korvane
