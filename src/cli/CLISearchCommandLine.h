#pragma once

#include "models/AppFilters.h"
#include "models/ShellText.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::CLICommands {

/// One text per set criterion, under the keys of the search payload's filter echo ("price",
/// "maxPrice", "updatedWithin", …); unset criteria have no key.
std::map<std::string, std::string> filterDictionary(const AppFilters& filters);

/// `korvane search` for `term` with the option words after it; a term that starts with "-" comes last,
/// after "--", so that it never reads as an option. The term is quoted, the options are taken as given.
std::string searchCommand(const std::string& term, const std::vector<std::string>& optionWords);

/// The `korvane search` command line that runs a saved search again, ending in "--json". Every value
/// taken from the store is quoted so that a shell reads it back unchanged.
std::string searchCommandLine(const std::string& query, const std::optional<std::string>& platform,
                              const std::optional<std::string>& country, const std::optional<std::string>& sortRaw,
                              const AppFilters& filters);

using korvane::quotedWord;
using korvane::roundTripText;
using korvane::shellWord;

} // namespace korvane::CLICommands
