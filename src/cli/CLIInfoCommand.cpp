#include "cli/CLIAppDetail.h"
#include "cli/CLIError.h"
#include "cli/CLIJson.h"
#include "cli/CLIOptions.h"
#include "cli/CLIPartFailures.h"
#include "cli/CLIPurchase.h"
#include "cli/CLISearchCommandLine.h"
#include "cli/CLIStoreClients.h"
#include "cli/CLIStoreCommands.h"
#include "models/AppEnrichment.h"
#include "models/WholeNumber.h"

#include <nlohmann/json.hpp>

namespace korvane::CLICommands {

namespace {

constexpr std::size_t kRecentVersions = 5;

std::vector<ITunesApp> lookUp(ITunesClient& client, const std::string& word, const std::string& country)
{
    if (const auto id = parseWholeNumber(word)) {
        return client.lookup({*id}, country);
    }
    return client.lookupBundleIds({word}, country);
}

void mergeRosetta(ITunesApp& app, const PlatformInfo& platform)
{
    if (platform.requiresRosetta == true) {
        app.needsRosetta = true;
    } else if (platform.runsOnAppleSilicon || platform.runsOnIntel) {
        app.needsRosetta = platform.runsOnAppleSilicon == false && platform.runsOnIntel == true;
    }
}

void merge(ITunesApp& app, const AppEnrichment& details)
{
    if (details.rating) {
        app.averageUserRating = details.rating->value;
        app.userRatingCount = details.rating->count;
        app.ratingHistogram = details.rating->histogram;
    }
    mergeRosetta(app, details.platform);
    if (!details.inAppPurchases.empty()) {
        app.hasInAppPurchases = true;
        app.hasSubscription = std::any_of(details.inAppPurchases.begin(), details.inAppPurchases.end(),
                                          [](const InAppPurchase& purchase) { return purchase.isSubscription; });
    }
}

void fillFromDetails(CLIAppDetail& detail, const AppEnrichment& details)
{
    detail.architecture = details.platform.architectureText();
    detail.requirements = details.platform.requirements;
    if (!details.platform.deviceFamilies.empty()) {
        detail.deviceFamilies = details.platform.deviceFamilies;
    }
    detail.editorialBadge = details.editorialBadge;
    detail.tagline = details.tagline;
    if (details.chartPosition) {
        detail.chartPosition = details.chartPosition->rankText();
    }
    if (!details.inAppPurchases.empty()) {
        std::vector<nlohmann::json> purchases;
        for (const auto& purchase : details.inAppPurchases) {
            purchases.push_back(CLIPurchase(purchase).toJson());
        }
        detail.inAppPurchases = std::move(purchases);
    }
    if (!details.versions.empty()) {
        std::vector<CLIVersionEntry> versions;
        for (std::size_t i = 0; i < details.versions.size() && i < kRecentVersions; ++i) {
            versions.emplace_back(details.versions[i]);
        }
        detail.recentVersions = std::move(versions);
    }
}

} // namespace

CLIResult info(CLIContext& context, const std::vector<std::string>& arguments)
{
    const auto [positional, options] = Options::parse(arguments);
    if (positional.empty()) {
        throw CLIError(CLIError::Code::missingRequired, "info needs a track ID or a bundle ID.",
                       {"korvane info 1024640650 --json", "korvane search <name> --json"});
    }
    const std::string& word = positional.front();
    auto client = makeITunesClient(context);
    const auto apps = lookUp(*client, word, options.country);
    if (apps.empty()) {
        throw CLIError(CLIError::Code::notFound,
                       "Nothing matching '" + word + "' in the " + options.country + " storefront.",
                       {searchCommand(word, {"--json"}), "The app may be sold elsewhere: try --country gb, de, jp"});
    }
    ITunesApp app = apps.front();
    const Platform platform = options.platform.value_or(app.kind == "mac-software" ? Platform::mac : Platform::iphone);

    std::optional<AppEnrichment> details;
    CLIPartFailures failures;
    try {
        details = makeCatalogClient(context)->enrichment(app.trackId, platform, options.country);
    } catch (...) {
        // The report stands on the lookup alone and says what it lacks.
        failures.keepCurrent("the catalog details");
    }
    if (details) {
        merge(app, *details);
    }
    CLIAppDetail detail(CLIAppSummary(app), options.country, std::string(rawValue(platform)));
    detail.description = app.description;
    detail.releaseNotes = app.releaseNotes;
    detail.deviceFamilies = app.deviceFamilies;
    detail.ratingHistogram = app.ratingHistogram;
    if (details) {
        fillFromDetails(detail, *details);
    }
    detail.detailsKnown = details.has_value();
    const std::int32_t code = failures.exitCode(0);
    if (options.json) {
        return {jsonAnswer(failures.jsonWith(detail.toJson())), code};
    }
    return {failures.textWith(
                CLIAppDetail::text(detail, app, details ? details->inAppPurchases : std::vector<InAppPurchase>())),
            code};
}

} // namespace korvane::CLICommands
