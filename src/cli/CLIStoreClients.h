#pragma once

#include "cli/CLIContext.h"
#include "services/CatalogClient.h"
#include "services/ITunesClient.h"

#include <memory>

namespace korvane::CLICommands {

/// A search client for one run. Its waits (request window, retries) go through the run's sleeper.
std::unique_ptr<ITunesClient> makeITunesClient(CLIContext& context);

/// A catalog client for one run, waiting through the run's sleeper.
std::unique_ptr<CatalogClient> makeCatalogClient(CLIContext& context);

} // namespace korvane::CLICommands
