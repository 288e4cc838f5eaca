#include "cli/CLIOptions.h"

#include "cli/CLIError.h"
#include "cli/CLIPriceFeed.h"
#include "models/Storefront.h"
#include "models/UnicodeText.h"
#include "models/WholeNumber.h"
#include "platform/StorefrontSetting.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace korvane::CLICommands {

namespace {

using Code = CLIError::Code;

template <class Value>
using ChoiceTable = std::vector<std::pair<std::string_view, Value>>;

const ChoiceTable<UpdatedFilter> kUpdatedChoices = {{"month", UpdatedFilter::month},
                                                    {"6months", UpdatedFilter::sixMonths},
                                                    {"year", UpdatedFilter::year},
                                                    {"2years", UpdatedFilter::twoYears}};
const ChoiceTable<SizeFilter> kSizeChoices = {
    {"100mb", SizeFilter::under100MB}, {"500mb", SizeFilter::under500MB}, {"2gb", SizeFilter::under2GB}};
const ChoiceTable<PurchaseFilter> kPurchaseChoices = {
    {"has-subscription", PurchaseFilter::hasSubscription}, {"no-subscription", PurchaseFilter::noSubscription},
    {"has-iap", PurchaseFilter::hasInAppPurchases},        {"no-iap", PurchaseFilter::noInAppPurchases},
    {"buy-outright", PurchaseFilter::buyOutright},         {"subscription-only", PurchaseFilter::subscriptionOnly}};
const ChoiceTable<ArchitectureFilter> kArchitectureChoices = {{"apple-silicon", ArchitectureFilter::appleSilicon},
                                                              {"needs-rosetta", ArchitectureFilter::needsRosetta}};
const ChoiceTable<SortOrder> kSortChoices = {{"relevance", SortOrder::relevance},
                                             {"price-low", SortOrder::priceAscending},
                                             {"price-high", SortOrder::priceDescending},
                                             {"rating", SortOrder::rating},
                                             {"popularity", SortOrder::popularity},
                                             {"updated", SortOrder::recentlyUpdated},
                                             {"newest", SortOrder::newest},
                                             {"name", SortOrder::name}};
const ChoiceTable<ChartType> kChartChoices = {
    {"top-free", ChartType::topFree},         {"free", ChartType::topFree},
    {"top-paid", ChartType::topPaid},         {"paid", ChartType::topPaid},
    {"top-grossing", ChartType::topGrossing}, {"grossing", ChartType::topGrossing}};

template <class Value>
Value parseChoice(const std::string& value, const std::string& option, const ChoiceTable<Value>& table)
{
    const std::string lowered = UnicodeText::lowercased(value);
    for (const auto& [word, choice] : table) {
        if (word == lowered) {
            return choice;
        }
    }
    std::vector<std::string> words;
    for (const auto& [word, choice] : table) {
        words.emplace_back(word);
    }
    std::sort(words.begin(), words.end());
    throw CLIError(Code::validation, "Unknown value '" + value + "' for " + option + ".", words);
}

template <class Value>
std::string_view wordOf(Value value, const ChoiceTable<Value>& table)
{
    for (const auto& [word, choice] : table) {
        if (choice == value) {
            return word;
        }
    }
    return {};
}

Platform parsePlatform(const std::string& value)
{
    const std::string lowered = UnicodeText::lowercased(value);
    if (const auto platform = platformFromRaw(lowered)) {
        return *platform;
    }
    throw CLIError(Code::validation, "Unknown platform '" + lowered + "'.", {"mac", "iphone", "ipad"});
}

// Storefront codes are two ASCII letters: they go into addresses and queries.
std::string parseCountry(const std::string& value)
{
    if (const auto code = checkedStorefrontCode(UnicodeText::lowercased(value))) {
        return *code;
    }
    throw CLIError(Code::validation, "Country must be a two letter storefront code.", {"us", "gb", "de", "jp"});
}

std::vector<std::string> parseCountries(const std::string& value)
{
    const auto failure = [&] {
        return CLIError(Code::validation,
                        "--countries takes two letter codes separated by commas; got '" + value + "'.",
                        {"--countries us,gb,de", "--all-countries"});
    };
    std::vector<std::string> codes;
    std::size_t start = 0;
    while (start <= value.size()) {
        const auto end = std::min(value.find(',', start), value.size());
        std::string_view piece(value.data() + start, end - start);
        start = end + 1;
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) {
            piece.remove_prefix(1);
        }
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) {
            piece.remove_suffix(1);
        }
        if (piece.empty()) {
            continue;
        }
        const auto code = checkedStorefrontCode(UnicodeText::lowercased(piece));
        if (!code) {
            throw failure();
        }
        if (std::find(codes.begin(), codes.end(), *code) == codes.end()) {
            codes.push_back(*code);
        }
    }
    if (codes.empty()) {
        throw failure();
    }
    return codes;
}

std::int64_t integerIn(const std::string& value, std::int64_t low, std::int64_t high, const CLIError& failure)
{
    const auto parsed = parseWholeNumber(value);
    if (!parsed || *parsed < low || *parsed > high) {
        throw failure;
    }
    return *parsed;
}

// A decimal cut toward zero; values too large for the field are refused like any bad number.
template <class Integer>
Integer wholeNumber(const std::string& option, const std::string& value)
{
    const double number = Options::number(option, value);
    if (number >= static_cast<double>(std::numeric_limits<Integer>::max())) {
        throw CLIError(Code::validation, option + " takes a number; got '" + value + "'.");
    }
    return static_cast<Integer>(number);
}

std::string defaultCountry()
{
    return readStorefrontCountry(UserDefaults::standard());
}

using Setter = std::function<void(Options&, const std::string& option, const std::string& value)>;

struct OptionRule
{
    bool takesValue;
    Setter set;
};

const std::map<std::string, OptionRule, std::less<>>& optionRules();

} // namespace

std::string_view optionWord(UpdatedFilter value)
{
    return wordOf(value, kUpdatedChoices);
}

std::string_view optionWord(SizeFilter value)
{
    return wordOf(value, kSizeChoices);
}

std::string_view optionWord(PurchaseFilter value)
{
    return wordOf(value, kPurchaseChoices);
}

std::string_view optionWord(ArchitectureFilter value)
{
    return wordOf(value, kArchitectureChoices);
}

std::string_view optionWord(SortOrder value)
{
    return value == SortOrder::relevance ? std::string_view() : wordOf(value, kSortChoices);
}

Options::Options()
    : country(defaultCountry())
{}

Options::Parsed Options::parse(const std::vector<std::string>& words)
{
    Parsed parsed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // As in other commands: every word after "--" is one of the command's own, a term that starts
        // with "-" too.
        if (word == "--") {
            parsed.positional.insert(parsed.positional.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                     words.end());
            break;
        }
        const auto& rules = optionRules();
        const auto rule = rules.find(word);
        if (rule == rules.end()) {
            if (word.starts_with("-")) {
                throw CLIError(Code::validation, "Unknown option '" + word + "'.", {"korvane help"});
            }
            parsed.positional.push_back(word);
            continue;
        }
        if (!rule->second.takesValue) {
            rule->second.set(parsed.options, word, std::string());
            continue;
        }
        if (i + 1 >= words.size()) {
            throw CLIError(Code::missingRequired, word + " needs a value.");
        }
        rule->second.set(parsed.options, word, words[++i]);
    }
    return parsed;
}

double Options::number(const std::string& option, const std::string& value)
{
    std::string_view text = value;
    if (text.starts_with("+")) {
        text.remove_prefix(1);
        if (text.starts_with("-")) {
            text = {};
        }
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const bool whole = !text.empty() && error == std::errc() && end == text.data() + text.size();
    // Only finite values: a number from outside is never infinite.
    if (!whole || !std::isfinite(number) || number < 0) {
        throw CLIError(Code::validation, option + " takes a number; got '" + value + "'.");
    }
    return number == 0 ? 0.0 : number;
}

int Options::year(const std::string& option, const std::string& value)
{
    return static_cast<int>(
        integerIn(value, 1990, 2100,
                  CLIError(Code::validation, option + " takes a four digit year; got '" + value + "'.",
                           {"--released-after 2023"})));
}

namespace {

OptionRule flag(std::function<void(Options&)> set)
{
    return {false, [set = std::move(set)](Options& options, const std::string&, const std::string&) {
                set(options);
            }};
}

OptionRule valued(Setter set)
{
    return {true, std::move(set)};
}

void addValueRules(std::map<std::string, OptionRule, std::less<>>& rules)
{
    const auto platform =
        valued([](Options& o, const std::string&, const std::string& v) { o.platform = parsePlatform(v); });
    const auto country = valued([](Options& o, const std::string&, const std::string& v) {
        o.country = parseCountry(v);
        o.countryIsExplicit = true;
        o.countryAsTyped = v;
    });
    const auto sort = valued(
        [](Options& o, const std::string& opt, const std::string& v) { o.sort = parseChoice(v, opt, kSortChoices); });
    const auto limit = valued([](Options& o, const std::string&, const std::string& v) {
        o.limit = integerIn(
            v, 1, 200,
            CLIError(Code::validation, "Limit must be a whole number from 1 to 200; got '" + v + "'.", {"--limit 25"}));
    });
    rules.insert({{"-p", platform},
                  {"--platform", platform},
                  {"-c", country},
                  {"--country", country},
                  {"-s", sort},
                  {"--sort", sort},
                  {"-n", limit},
                  {"--limit", limit}});
}

void addFilterRules(std::map<std::string, OptionRule, std::less<>>& rules)
{
    rules.insert({
        {"--free", flag([](Options& o) { o.filters.price = PriceFilter::free; })},
        {"--paid", flag([](Options& o) { o.filters.price = PriceFilter::paid; })},
        {"--max-price", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.filters.maxPrice = Options::number(opt, v);
         })},
        {"--min-rating", valued([](Options& o, const std::string& opt, const std::string& v) {
             const double rating = Options::number(opt, v);
             if (rating > 5) {
                 throw CLIError(Code::validation, "--min-rating takes 0 to 5.");
             }
             o.filters.minRating = rating;
         })},
        {"--min-ratings", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.filters.minRatingCount = wholeNumber<std::int64_t>(opt, v);
         })},
        {"--genre", valued([](Options& o, const std::string&, const std::string& v) { o.filters.genre = v; })},
        {"--updated-within", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.filters.updatedWithin = parseChoice(v, opt, kUpdatedChoices);
         })},
        {"--max-size", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.filters.maxSize = parseChoice(v, opt, kSizeChoices);
         })},
        {"--purchases", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.filters.purchases = parseChoice(v, opt, kPurchaseChoices);
         })},
        {"--architecture", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.filters.architecture = parseChoice(v, opt, kArchitectureChoices);
         })},
        {"--released-after", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.filters.released = ReleasedFilter::from(Options::year(opt, v));
         })},
        {"--released-before", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.filters.released = ReleasedFilter::before(Options::year(opt, v));
         })},
        {"--released-within", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.filters.released = ReleasedFilter::within(wholeNumber<int>(opt, v));
         })},
        {"--runs-on", valued([](Options& o, const std::string&, const std::string& v) {
             o.filters.runsOn = OSRequirement::atMost(v);
         })},
        {"--hide-owned", flag([](Options& o) { o.filters.hideOwned = true; })},
    });
}

void addCommandRules(std::map<std::string, OptionRule, std::less<>>& rules)
{
    rules.insert({
        {"--json", flag([](Options& o) { o.json = true; })},
        {"--agent", flag([](Options& o) { o.json = true; })},
        {"--chart", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.chart = parseChoice(v, opt, kChartChoices);
         })},
        {"--recent", flag([](Options& o) { o.recentFirst = true; })},
        {"--versions", flag([](Options& o) { o.wantsVersions = true; })},
        {"--all-countries", flag([](Options& o) {
             o.countries = std::vector<std::string>(CLIPriceFeed::kTrackedStorefronts.begin(),
                                                    CLIPriceFeed::kTrackedStorefronts.end());
         })},
        {"--countries",
         valued([](Options& o, const std::string&, const std::string& v) { o.countries = parseCountries(v); })},
        {"--stars", valued([](Options& o, const std::string&, const std::string& v) {
             o.stars = static_cast<int>(integerIn(v, 1, 5,
                                                  CLIError(Code::validation, "--stars takes 1 to 5; got '" + v + "'.",
                                                           {"--stars 1 to read the complaints"})));
         })},
        {"--outdated", flag([](Options& o) { o.outdatedOnly = true; })},
        {"--min-drop", valued([](Options& o, const std::string& opt, const std::string& v) {
             o.minimumDrop = Options::number(opt, v);
         })},
    });
}

const std::map<std::string, OptionRule, std::less<>>& optionRules()
{
    static const auto rules = [] {
        std::map<std::string, OptionRule, std::less<>> made;
        addValueRules(made);
        addFilterRules(made);
        addCommandRules(made);
        return made;
    }();
    return rules;
}

} // namespace

} // namespace korvane::CLICommands
