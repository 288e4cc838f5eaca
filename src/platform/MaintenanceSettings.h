#pragma once

#include "models/MaintenanceHealth.h"
#include "platform/UserDefaults.h"

namespace korvane {

/// The maintenance thresholds as the settings page stored them; a missing value, or one of 0 or below,
/// takes its default.
MaintenanceThresholds readMaintenanceThresholds(const UserDefaults& defaults);

/// The thresholds as the detail page judges with them: a missing key takes its default (6, 12, 24),
/// a stored value is only kept in order within 1…120 months (0, 0, 0 reads 1, 2, 3).
MaintenanceThresholds readDetailMaintenanceThresholds(const UserDefaults& defaults);

} // namespace korvane
