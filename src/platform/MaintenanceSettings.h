#pragma once

#include "models/MaintenanceHealth.h"
#include "platform/UserDefaults.h"

namespace korvane {

/// The maintenance thresholds as the settings page stored them; missing values read as 0.
MaintenanceThresholds readMaintenanceThresholds(const UserDefaults& defaults);

} // namespace korvane
