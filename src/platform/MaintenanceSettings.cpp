#include "platform/MaintenanceSettings.h"

#include "platform/SettingsKeys.h"

namespace korvane {

MaintenanceThresholds readMaintenanceThresholds(const UserDefaults& defaults)
{
    const auto stored = [&](const char* key) {
        return defaults.integer(key).value_or(0);
    };
    return MaintenanceHealth::thresholds(stored(SettingsKeys::maintenanceSlowingAfterMonths),
                                         stored(SettingsKeys::maintenanceStaleAfterMonths),
                                         stored(SettingsKeys::maintenanceAbandonedAfterMonths));
}

MaintenanceThresholds readDetailMaintenanceThresholds(const UserDefaults& defaults)
{
    const MaintenanceThresholds fallback;
    return MaintenanceHealth::clamped(
        defaults.integer(SettingsKeys::maintenanceSlowingAfterMonths).value_or(fallback.slowing),
        defaults.integer(SettingsKeys::maintenanceStaleAfterMonths).value_or(fallback.stale),
        defaults.integer(SettingsKeys::maintenanceAbandonedAfterMonths).value_or(fallback.abandoned));
}

} // namespace korvane
