#pragma once

#include "cli/CLIContext.h"

#include <string>
#include <vector>

namespace korvane::CLICommands {

/// `korvane compare <track-id> <track-id> …`: two to eight apps of one storefront side by side.
CLIResult compare(CLIContext& context, const std::vector<std::string>& arguments);

/// `korvane storefronts <track-id>`: one app's price in each tracked storefront.
CLIResult storefronts(CLIContext& context, const std::vector<std::string>& arguments);

} // namespace korvane::CLICommands
