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

/// The first owned record of the app in the storefront; throws StoreError when it cannot be read.
std::optional<OwnedApp> existingOwnedApp(ModelContext& context, std::int64_t trackId, const std::string& country);

/// Takes every record of the app in the storefront out (records of other paths may repeat a key), so
/// that the app is out of My Apps afterwards; returns how many there were. One write unit; throws
/// StoreError, with nothing saved, when it cannot be saved.
int removeEvery(ModelContext& context, std::int64_t trackId, const std::string& country);

/// Puts the app in the storefront into My Apps as a record made by hand without an installed copy,
/// unless it is there already, in which case nothing changes. One write unit; throws StoreError,
/// with nothing saved, when it cannot be saved. True when it added a record.
bool addByHand(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country);

} // namespace MyAppsActions

} // namespace korvane
