#include "cli/CLIStoreCommands.h"

#include "cli/CLIComparison.h"
#include "cli/CLIError.h"
#include "cli/CLIJson.h"
#include "cli/CLIOptions.h"
#include "cli/CLIPartFailures.h"
#include "cli/CLIPriceFeed.h"
#include "cli/CLIStoreClients.h"
#include "cli/CLIStorefrontsPayload.h"
#include "models/WholeNumber.h"
#include "platform/CancelToken.h"

#include <algorithm>
#include <optional>

namespace korvane::CLICommands {

namespace {

constexpr std::size_t kMostCompared = 8;
constexpr auto kCatalogPause = std::chrono::milliseconds(1200);

std::vector<std::int64_t> comparedIds(const std::vector<std::string>& words)
{
    std::vector<std::int64_t> ids;
    for (const auto& word : words) {
        const auto id = parseWholeNumber(word);
        if (!id) {
            throw CLIError(CLIError::Code::validation, "compare takes track IDs only.",
                           {"korvane search <name> --json to find them"});
        }
        ids.push_back(*id);
    }
    if (ids.size() < 2) {
        throw CLIError(CLIError::Code::missingRequired, "compare needs at least two track IDs.",
                       {"korvane compare 1091189122 1225570693 --json"});
    }
    if (ids.size() > kMostCompared) {
        throw CLIError(CLIError::Code::validation, "compare takes at most 8 apps.");
    }
    return ids;
}

void pause(CLIContext& context)
{
    try {
        context.sleeper.sleepFor(kCatalogPause, CancelToken());
    } catch (const CancelledError&) {
        // A cut pause still leaves the request to be made.
    }
}

// The catalog's answer for one app; the app as looked up, unchecked and with the reason, when the catalog fails.
CLIComparison::Entry catalogEntry(CatalogClient& catalog, ITunesApp app, Platform platform, const std::string& country,
                                  CLIPartFailures& failures)
{
    try {
        auto enrichment = catalog.enrichment(app.trackId, platform, country);
        if (enrichment.rating) {
            app.averageUserRating = enrichment.rating->value;
            app.userRatingCount = enrichment.rating->count;
            app.ratingHistogram = enrichment.rating->histogram;
        }
        return {std::move(app), std::move(enrichment.inAppPurchases), true, std::nullopt};
    } catch (const std::exception&) {
        failures.keepCurrent("the catalog details of " + std::to_string(app.trackId));
        return {std::move(app), {}, false, failures.all().back().error.message()};
    }
}

std::int64_t storefrontsTrackId(const std::vector<std::string>& positional)
{
    const auto trackId = positional.empty() ? std::nullopt : parseWholeNumber(positional.front());
    if (!trackId) {
        throw CLIError(CLIError::Code::missingRequired, "storefronts needs a track ID.",
                       {"korvane storefronts 1024640650 --json"});
    }
    return *trackId;
}

// When no storefront answers, a rate limit is what the run reports: waiting may help, as it does not for
// a network that is down.
void keepFailure(std::optional<CLIError>& kept, CLIError failure)
{
    const bool limited = failure.code() == CLIError::Code::rateLimited;
    if (!kept || (limited && kept->code() != CLIError::Code::rateLimited)) {
        kept = std::move(failure);
    }
}

} // namespace

CLIResult compare(CLIContext& context, const std::vector<std::string>& arguments)
{
    const auto parsed = Options::parse(arguments);
    const auto ids = comparedIds(parsed.positional);
    const std::string& country = parsed.options.country;
    const auto apps = makeITunesClient(context)->lookup(ids, country);
    if (apps.empty()) {
        throw CLIError(CLIError::Code::notFound, "None of those IDs exist in the " + country + " storefront.");
    }

    const auto catalog = makeCatalogClient(context);
    CLIPartFailures failures;
    CLIComparison comparison;
    comparison.country = country;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto app =
            std::find_if(apps.begin(), apps.end(), [&](const ITunesApp& a) { return a.trackId == ids[i]; });
        if (app == apps.end()) {
            comparison.missing.push_back(ids[i]);
            continue;
        }
        const Platform platform =
            parsed.options.platform.value_or(app->kind == "mac-software" ? Platform::mac : Platform::iphone);
        if (i > 0) {
            pause(context);
        }
        comparison.entries.push_back(catalogEntry(*catalog, *app, platform, country, failures));
    }
    const std::int32_t code = failures.exitCode(0);
    if (parsed.options.json) {
        return {jsonAnswer(failures.jsonWith(comparison.makePayload())), code};
    }
    return {failures.textWith(comparison.text()), code};
}

CLIResult storefronts(CLIContext& context, const std::vector<std::string>& arguments)
{
    const auto parsed = Options::parse(arguments);
    const std::int64_t trackId = storefrontsTrackId(parsed.positional);
    const auto itunes = makeITunesClient(context);

    CLIStorefrontsPayload payload;
    payload.trackId = trackId;
    bool anyAnswered = false;
    std::optional<CLIError> failure;
    CLIPartFailures failures;
    for (const auto code : CLIPriceFeed::kTrackedStorefronts) {
        CLIStorefrontPrice price;
        price.country = std::string(code);
        try {
            const auto apps = itunes->lookup({trackId}, price.country);
            anyAnswered = true;
            if (!apps.empty()) {
                const ITunesApp& app = apps.front();
                price.available = true;
                price.price = app.price;
                price.formattedPrice = app.formattedPrice;
                price.currency = app.currency;
                if (!payload.name) {
                    payload.name = app.trackName;
                }
            }
        } catch (const std::exception&) {
            // A storefront that cannot be asked is told as such, never as one that does not sell the app.
            keepFailure(failure, CLIError::from(std::current_exception()));
            failures.keepCurrent("the " + price.country + " storefront");
            price.error = failures.all().back().error.message();
        }
        payload.storefronts.push_back(std::move(price));
    }
    if (!anyAnswered && failure) {
        throw *failure;
    }
    if (!payload.name) {
        // Only storefronts that answered say that none sells it; one that failed might.
        if (failure) {
            throw CLIError(failure->code(), "No storefront that answered sells track ID " + std::to_string(trackId) +
                                                ", and some could not be asked: " + failure->message());
        }
        throw CLIError(CLIError::Code::notFound,
                       "No app with track ID " + std::to_string(trackId) + " in any tracked storefront.");
    }
    const std::int32_t code = failures.exitCode(0);
    if (parsed.options.json) {
        return {jsonAnswer(failures.jsonWith(payload.toJson())), code};
    }
    return {failures.textWith(CLIStorefrontsPayload::text(payload.trackId, payload.name, payload.storefronts)), code};
}

} // namespace korvane::CLICommands
