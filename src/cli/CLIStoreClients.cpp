#include "cli/CLIStoreClients.h"

#include "platform/StoreHosts.h"

namespace korvane::CLICommands {

std::unique_ptr<ITunesClient> makeITunesClient(CLIContext& context)
{
    ITunesClient::Options options;
    options.sleeper = &context.sleeper;
    options.clock = context.clock;
    options.attempts = context.retries ? ITunesClient::maxAttempts : 1;
    return std::make_unique<ITunesClient>(StoreHosts::fromEnvironment(), options);
}

std::unique_ptr<CatalogClient> makeCatalogClient(CLIContext& context)
{
    CatalogClient::Options options;
    options.webBase = StoreHosts::fromEnvironment().webBase;
    options.sleeper = &context.sleeper;
    options.retries = context.retries;
    return std::make_unique<CatalogClient>(std::move(options));
}

} // namespace korvane::CLICommands
