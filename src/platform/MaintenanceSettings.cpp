/*
 * Reads three month counts from the user defaults and hands them, in the order slowing, stale,
 * abandoned, to MaintenanceHealth. Both readers fall back alike for a missing key and differ only
 * in the function that treats the numbers.
 */
#include "platform/MaintenanceSettings.h"

#include "platform/SettingsKeys.h"

namespace korvane {

namespace {

// Checked at compile time, so changing a default on one side alone stops the build.
static_assert(SettingsKeys::maintenanceSlowingAfterMonths.fallback == MaintenanceThresholds{}.slowing &&
                  SettingsKeys::maintenanceStaleAfterMonths.fallback == MaintenanceThresholds{}.stale &&
                  SettingsKeys::maintenanceAbandonedAfterMonths.fallback == MaintenanceThresholds{}.abandoned,
              "a missing threshold reads as the built-in one");

long long stored(const UserDefaults& defaults, const SettingsKeys::Setting<long long>& setting)
{
    // The fallback replaces only a missing value; a stored 0 or negative number passes through for
    // the called function to handle.
    return defaults.integer(setting.key).value_or(setting.fallback);
}

} // namespace

MaintenanceThresholds readMaintenanceThresholds(const UserDefaults& defaults)
{
    return MaintenanceHealth::thresholds(stored(defaults, SettingsKeys::maintenanceSlowingAfterMonths),
                                         stored(defaults, SettingsKeys::maintenanceStaleAfterMonths),
                                         stored(defaults, SettingsKeys::maintenanceAbandonedAfterMonths));
}

MaintenanceThresholds readDetailMaintenanceThresholds(const UserDefaults& defaults)
{
    return MaintenanceHealth::clamped(stored(defaults, SettingsKeys::maintenanceSlowingAfterMonths),
                                      stored(defaults, SettingsKeys::maintenanceStaleAfterMonths),
                                      stored(defaults, SettingsKeys::maintenanceAbandonedAfterMonths));
}

} // namespace korvane
