#pragma once

#include "cli/CLIAppSummary.h"

#include <map>

namespace korvane {

/// The answer of `search`.
struct CLISearchPayload
{
    struct Query
    {
        std::string term;
        std::string platform;
        std::string country;
        std::int64_t limit = 25;
        std::int64_t scanned = 0;
        std::string sort;
        std::map<std::string, std::string> filters;

        nlohmann::json toJson() const;
    };

    Query query;
    std::int64_t count = 0;
    std::vector<CLIAppSummary> results;

    nlohmann::json toJson() const;

    /// The search text: a header naming the term, platform, storefront and active filters, then one
    /// line per app; "No results for …" when there are none.
    static std::string text(const std::vector<ITunesApp>& apps, const std::string& term, const std::string& platform,
                            const std::string& country, std::int64_t scanned,
                            const std::map<std::string, std::string>& filters);
};

namespace CLICommands {

/// One "key value" text per filter, in the map's order.
std::vector<std::string> filterLines(const std::map<std::string, std::string>& filters);

} // namespace CLICommands

} // namespace korvane
