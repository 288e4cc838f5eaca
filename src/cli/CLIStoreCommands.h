#pragma once

#include "cli/CLIContext.h"

#include <string>
#include <vector>

namespace korvane::CLICommands {

/// `search <term>`: one store search, catalog facts, filters, order and limit.
CLIResult search(CLIContext& context, const std::vector<std::string>& arguments);

/// `info <track-id|bundle-id>`: the lookup record with the catalog's detail record merged in.
CLIResult info(CLIContext& context, const std::vector<std::string>& arguments);

/// `reviews <track-id>`: customer reviews of one or more storefronts.
CLIResult reviews(CLIContext& context, const std::vector<std::string>& arguments);

/// `screenshots <track-id|bundle-id>`: full-size screenshot links with file names.
CLIResult screenshots(CLIContext& context, const std::vector<std::string>& arguments);

/// `korvane compare <track-id> <track-id> …`: two to eight apps of one storefront side by side.
CLIResult compare(CLIContext& context, const std::vector<std::string>& arguments);

/// `korvane storefronts <track-id>`: one app's price in each tracked storefront.
CLIResult storefronts(CLIContext& context, const std::vector<std::string>& arguments);

} // namespace korvane::CLICommands
