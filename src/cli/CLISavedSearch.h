#pragma once

#include "cli/CLIContext.h"
#include "cli/CLILocalStore.h"

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One saved search as the command line shows it, with the command line that runs it again.
struct CLISavedSearch
{
    std::string name;
    std::string query;
    std::optional<std::string> platform;
    std::optional<std::string> country;
    std::optional<std::string> sort;
    /// Empty when the stored filters cannot be read.
    std::map<std::string, std::string> filters;
    /// Absent when the stored filters cannot be read.
    std::optional<std::string> commandLine;
    std::optional<std::string> createdAt;
    std::optional<std::string> lastUsedAt;

    /// A row of the saved-search query; nothing for a row without a name.
    static std::optional<CLISavedSearch> fromRow(const CLILocalStore::Statement& row);

    nlohmann::json toJson() const;
};

namespace CLICommands {

/// `korvane saved-searches`.
CLIResult savedSearches(CLIContext& context, const std::vector<std::string>& arguments);

std::string savedSearchesText(const std::vector<CLISavedSearch>& searches);

} // namespace CLICommands

} // namespace korvane
