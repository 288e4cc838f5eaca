#include "platform/MaintenanceSettings.h"

namespace korvane {

MaintenanceThresholds readMaintenanceThresholds(const UserDefaults& defaults)
{
    const auto stored = [&](std::string_view key) {
        return defaults.integer(std::string(key)).value_or(0);
    };
    return MaintenanceHealth::thresholds(stored(MaintenanceHealth::kSlowingKey), stored(MaintenanceHealth::kStaleKey),
                                         stored(MaintenanceHealth::kAbandonedKey));
}

} // namespace korvane
