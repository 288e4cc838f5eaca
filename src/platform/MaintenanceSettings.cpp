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

} // namespace korvane
