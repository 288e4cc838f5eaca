#pragma once

#include "models/AppFilters.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::CLICommands {

/// One text per set criterion, under the keys of the search payload's filter echo ("price",
/// "maxPrice", "updatedWithin", …); unset criteria have no key.
std::map<std::string, std::string> filterDictionary(const AppFilters& filters);

/// The `korvane search` command line that runs a saved search again, ending in "--json". Every value
/// taken from the store is quoted so that a shell reads it back unchanged.
std::string searchCommandLine(const std::string& query, const std::optional<std::string>& platform,
                              const std::optional<std::string>& country, const std::optional<std::string>& sortRaw,
                              const AppFilters& filters);

/// The shortest text that reads back as the same double, with a decimal point ("5.0", "4.99").
std::string roundTripText(double value);

/// A value in double quotes ("photo editor"), or in single quotes when the shell would read
/// anything inside double quotes differently.
std::string quotedWord(std::string_view value);

/// A value as it stands when it holds only characters the shell takes literally, else single-quoted.
std::string shellWord(std::string_view value);

} // namespace korvane::CLICommands
