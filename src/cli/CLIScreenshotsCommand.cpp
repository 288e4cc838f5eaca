#include "cli/CLIError.h"
#include "cli/CLIJson.h"
#include "cli/CLIOptions.h"
#include "cli/CLIScreenshotsPayload.h"
#include "cli/CLISearchCommandLine.h"
#include "cli/CLIStoreClients.h"
#include "cli/CLIStoreCommands.h"
#include "models/WholeNumber.h"
#include "services/StoreScraper.h"

namespace korvane::CLICommands {

namespace {

bool hasAny(const std::optional<std::vector<std::string>>& list)
{
    return list && !list->empty();
}

std::string argumentOf(const std::vector<std::string>& positional)
{
    if (positional.size() != 1) {
        throw CLIError(positional.empty() ? CLIError::Code::missingRequired : CLIError::Code::validation,
                       "screenshots needs one track ID or bundle ID.",
                       {"korvane screenshots 1091189122 --json", "korvane search <name> --json"});
    }
    return positional.front();
}

std::vector<std::string> storePageShots(const ITunesApp& app, const std::string& country)
{
    try {
        return StoreScraper().productPage(app.trackId, country).screenshots;
    } catch (const StoreScraper::UnreadablePage&) {
        throw CLIError(CLIError::Code::upstream,
                       "The App Store page for " + app.trackName +
                           " could not be read for screenshots. Apple may have changed its layout.",
                       {"Open " + app.trackViewUrl.value_or("the App Store page") + " to see them."});
    }
}

std::optional<std::vector<std::string>> otherPlatforms(const ITunesApp& app, const std::string& platform, bool macApp)
{
    std::vector<std::string> others;
    if (platform != "iphone" && !macApp && hasAny(app.screenshotUrls)) {
        others.emplace_back("iphone");
    }
    if (platform != "ipad" && hasAny(app.ipadScreenshotUrls)) {
        others.emplace_back("ipad");
    }
    return others.empty() ? std::nullopt : std::optional(others);
}

} // namespace

CLIResult screenshots(CLIContext& context, const std::vector<std::string>& arguments)
{
    const auto [positional, options] = Options::parse(arguments);
    const std::string argument = argumentOf(positional);
    auto client = makeITunesClient(context);
    const auto id = parseWholeNumber(argument);
    const auto apps =
        id ? client->lookup({*id}, options.country) : client->lookupBundleIds({argument}, options.country);
    if (apps.empty()) {
        throw CLIError(CLIError::Code::notFound,
                       "Nothing matching '" + argument + "' in the " + options.country + " storefront.",
                       {searchCommand(argument, {"--json"})});
    }
    const ITunesApp& app = apps.front();
    const bool macApp = app.kind == "mac-software";
    const Platform platform = options.platform.value_or(macApp ? Platform::mac : Platform::iphone);

    CLIScreenshotsPayload payload;
    payload.trackId = app.trackId;
    payload.name = app.trackName;
    payload.platform = std::string(rawValue(platform));
    payload.country = options.country;
    payload.source = "search-api";
    payload.macApp = macApp;
    std::vector<std::string> listed;
    if (platform == Platform::mac) {
        if (macApp && hasAny(app.screenshotUrls)) {
            listed = *app.screenshotUrls;
        } else {
            listed = storePageShots(app, options.country);
            payload.source = "store-page";
        }
    } else if (!macApp) {
        listed = (platform == Platform::iphone ? app.screenshotUrls : app.ipadScreenshotUrls)
                     .value_or(std::vector<std::string>());
    }
    payload.otherPlatforms = otherPlatforms(app, payload.platform, macApp);
    const std::string stem = CLIScreenshotsPayload::fileStem(app.trackName, app.trackId);
    for (const auto& url : listed) {
        // Only https links are handed out for download.
        if (!url.starts_with("https://")) {
            continue;
        }
        const auto index = static_cast<std::int64_t>(payload.screenshots.size()) + 1;
        payload.screenshots.push_back({index, CLIScreenshotsPayload::fullSizeURL(url),
                                       stem + "-" + payload.platform + "-" + std::to_string(index) + ".jpg"});
    }
    payload.count = static_cast<std::int64_t>(payload.screenshots.size());
    const std::int32_t code = payload.screenshots.empty() ? 1 : 0;
    return {options.json ? jsonOutput(payload) : CLIScreenshotsPayload::text(payload), code};
}

} // namespace korvane::CLICommands
