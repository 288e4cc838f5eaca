#pragma once

#include "cli/CLIContext.h"
#include "cli/CLIPartFailures.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace korvane::CLICommands {

/// Merges the catalog's facts into the apps, in place, chunk by chunk; a Mac search also takes the Mac
/// build's facts of iPhone and iPad apps. A chunk whose request fails is left as it was and kept in `failures`.
void loadFlags(std::vector<ITunesApp>& apps, const std::string& country, Platform platform, CLIContext& context,
               CLIPartFailures& failures);

/// The track ids of owned apps, read only when `hideOwned` is set and the database exists; throws
/// `CLIError` when the database cannot be read.
std::unordered_set<std::int64_t> ownedTrackIds(bool hideOwned);

/// The "--sort" word of a sort order's raw value; nothing for relevance and unknown values.
std::optional<std::string> sortWord(std::string_view sortRaw);

} // namespace korvane::CLICommands
