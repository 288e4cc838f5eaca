#pragma once

#include "models/ITunesApp.h"
#include "models/OwnedApp.h"
#include "models/Platform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

class ModelContext;

/// Putting an app into My Apps by hand and taking it out, on a context.
namespace MyAppsActions {

/// The first owned record of the app in the storefront; a failed read counts as none.
std::optional<OwnedApp> existingOwnedApp(ModelContext& context, std::int64_t trackId, const std::string& country);

/// Takes the record out when there is one (false), else adds one made by hand without an installed
/// copy (true). A failed save is dropped and forgotten.
bool toggleOwned(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country);

} // namespace MyAppsActions

} // namespace korvane
