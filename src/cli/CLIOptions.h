#pragma once

#include "models/AppFilters.h"
#include "models/ChartType.h"
#include "models/Platform.h"
#include "models/SortOrder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::CLICommands {

/// The options every command reads; the parser accepts all of them for every command.
struct Options
{
    std::optional<Platform> platform;
    /// The stored "storefrontCountry" when it is a storefront code, else the locale's storefront.
    std::string country;
    bool countryIsExplicit = false;
    /// The "-c" value exactly as typed (its letter case kept), for messages that repeat it; empty
    /// unless `countryIsExplicit`.
    std::string countryAsTyped;
    std::int64_t limit = 25;
    bool json = false;
    AppFilters filters;
    SortOrder sort = SortOrder::relevance;
    std::optional<double> minimumDrop;
    bool outdatedOnly = false;
    std::optional<int> stars;
    std::optional<std::vector<std::string>> countries;
    bool wantsVersions = false;
    bool recentFirst = false;
    std::optional<ChartType> chart;

    /// Every option at its default; reads the user-defaults domain for the country.
    Options();

    struct Parsed;

    /// Splits the words into positional words and options; throws `CLIError` at the first bad word.
    /// The words after "--" are positional, whatever they start with.
    static Parsed parse(const std::vector<std::string>& words);

    /// A decimal number, finite and not below 0, else "<option> takes a number; got '<value>'.".
    static double number(const std::string& option, const std::string& value);

    /// A whole year from 1990 to 2100.
    static int year(const std::string& option, const std::string& value);
};

/// The command-line word of a criterion or an order, as its option takes it ("6months", "has-iap",
/// "price-low"); the empty text for the neutral case.
std::string_view optionWord(UpdatedFilter value);
std::string_view optionWord(SizeFilter value);
std::string_view optionWord(PurchaseFilter value);
std::string_view optionWord(ArchitectureFilter value);
std::string_view optionWord(SortOrder value);

struct Options::Parsed
{
    std::vector<std::string> positional;
    Options options;
};

} // namespace korvane::CLICommands
