#include "cli/CLIChartCommands.h"
#include "cli/CLIError.h"
#include "cli/CLIJson.h"
#include "cli/CLIOptions.h"
#include "cli/CLIStoreClients.h"
#include "cli/CLIVersionsPayload.h"
#include "models/WholeNumber.h"
#include "platform/MaintenanceSettings.h"

#include <algorithm>

namespace korvane::CLIChartCommands {

namespace {

std::int64_t versionsTrackId(const std::vector<std::string>& positional)
{
    const auto id = positional.size() == 1 ? parseWholeNumber(positional.front()) : std::nullopt;
    if (!id) {
        throw CLIError(positional.empty() ? CLIError::Code::missingRequired : CLIError::Code::validation,
                       "versions needs one numeric track ID.",
                       {"korvane versions 1024640650 --json", "korvane search <name> --json"});
    }
    return *id;
}

} // namespace

CLIResult versions(CLIContext& context, const std::vector<std::string>& arguments)
{
    const auto [positional, options] = CLICommands::Options::parse(arguments);
    const std::int64_t trackId = versionsTrackId(positional);
    const auto apps = CLICommands::makeITunesClient(context)->lookup({trackId}, options.country);
    if (apps.empty()) {
        throw CLIError(CLIError::Code::notFound,
                       "Nothing with ID " + std::to_string(trackId) + " in the " + options.country + " storefront.",
                       {"The app may be sold elsewhere: try --country gb, de, jp"});
    }
    const ITunesApp& app = apps.front();
    const Platform platform = options.platform.value_or(app.kind == "mac-software" ? Platform::mac : Platform::iphone);
    auto releases = CLICommands::makeCatalogClient(context)->enrichment(trackId, platform, options.country).versions;
    std::stable_sort(releases.begin(), releases.end(), [](const VersionEntry& a, const VersionEntry& b) {
        return a.releaseDate.unixTime() > b.releaseDate.unixTime();
    });

    const auto thresholds = readMaintenanceThresholds(UserDefaults::standard());
    const auto health = MaintenanceHealth::evaluate(releases, app.currentVersionReleaseDate, thresholds.slowing,
                                                    thresholds.stale, thresholds.abandoned);
    const CLIVersionsPayload payload(app, std::string(rawValue(platform)), options.country, releases, health,
                                     options.limit);
    const std::int32_t code = releases.empty() ? 1 : 0;
    if (options.json) {
        return {CLICommands::jsonOutput(payload), code};
    }
    const std::vector<VersionEntry> listed(releases.begin(), releases.begin() + payload.count);
    return {CLIVersionsPayload::text(payload, listed), code};
}

} // namespace korvane::CLIChartCommands
