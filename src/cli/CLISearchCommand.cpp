#include "cli/CLIError.h"
#include "cli/CLIFilterStages.h"
#include "cli/CLIJson.h"
#include "cli/CLIOptions.h"
#include "cli/CLISearchCommandLine.h"
#include "cli/CLISearchPayload.h"
#include "cli/CLIStoreClients.h"
#include "cli/CLIStoreCommands.h"
#include "models/SortOrder.h"
#include "platform/AsciiText.h"

#include <algorithm>

namespace korvane::CLICommands {

namespace {

constexpr int kScanSize = 200;

void checkTerm(const std::vector<std::string>& positional)
{
    if (positional.empty() || AsciiText::trimmed(positional.front()).empty()) {
        throw CLIError(CLIError::Code::missingRequired, "search needs a term.",
                       {"korvane search \"markdown editor\" --json"});
    }
    if (positional.size() > 1) {
        std::string all;
        for (const auto& word : positional) {
            all += (all.empty() ? "" : " ") + word;
        }
        throw CLIError(CLIError::Code::validation,
                       "search takes one term; got " + std::to_string(positional.size()) + ".",
                       {"Quote terms with spaces: korvane search " + quotedWord(all)});
    }
}

} // namespace

CLIResult search(CLIContext& context, const std::vector<std::string>& arguments)
{
    const auto [positional, options] = Options::parse(arguments);
    checkTerm(positional);
    const std::string& term = positional.front();
    const Platform platform = options.platform.value_or(Platform::mac);
    const bool worksLocally = options.filters.activeCount() > 0 || options.sort != SortOrder::relevance;
    const int requestSize = worksLocally ? kScanSize : static_cast<int>(options.limit);

    auto client = makeITunesClient(context);
    std::vector<ITunesApp> apps = client->search(term, platform, options.country, requestSize);
    const auto scanned = static_cast<std::int64_t>(apps.size());
    CLIPartFailures failures;
    loadFlags(apps, options.country, platform, context, failures);
    const auto owned = ownedTrackIds(options.filters.hideOwned);
    apps = sortApps(options.sort, options.filters.apply(apps, owned));
    if (static_cast<std::int64_t>(apps.size()) > options.limit) {
        apps.resize(static_cast<std::size_t>(options.limit));
    }

    CLISearchPayload payload;
    payload.query = {term,
                     std::string(rawValue(platform)),
                     options.country,
                     options.limit,
                     scanned,
                     std::string(rawValue(options.sort)),
                     filterDictionary(options.filters)};
    payload.count = static_cast<std::int64_t>(apps.size());
    for (const auto& app : apps) {
        payload.results.emplace_back(app);
    }
    const std::int32_t code = failures.exitCode(apps.empty() ? 1 : 0);
    if (options.json) {
        return {jsonAnswer(failures.jsonWith(payload.toJson())), code};
    }
    return {failures.textWith(CLISearchPayload::text(apps, term, payload.query.platform, options.country, scanned,
                                                     payload.query.filters)),
            code};
}

} // namespace korvane::CLICommands
