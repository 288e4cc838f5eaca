#include "cli/CLISearchCommandLine.h"

#include "cli/CLIFormat.h"
#include "cli/CLIOptions.h"

#include <vector>

namespace korvane::CLICommands {

namespace {

void addReleased(std::map<std::string, std::string>& dictionary, const ReleasedFilter& released)
{
    const std::string value = std::to_string(released.value());
    switch (released.kind()) {
    case ReleasedFilter::Kind::within:
        dictionary["releasedWithin"] = value;
        break;
    case ReleasedFilter::Kind::before:
        dictionary["releasedBefore"] = value;
        break;
    case ReleasedFilter::Kind::from:
        dictionary["releasedAfter"] = value;
        break;
    case ReleasedFilter::Kind::any:
        break;
    }
}

template <class Filter>
void addWord(std::map<std::string, std::string>& dictionary, const char* key, Filter value)
{
    if (const auto word = optionWord(value); !word.empty()) {
        dictionary[key] = std::string(word);
    }
}

void addFilterWords(std::vector<std::string>& words, const AppFilters& filters)
{
    if (filters.price != PriceFilter::any) {
        words.push_back(filters.price == PriceFilter::free ? "--free" : "--paid");
    }
    if (filters.maxPrice) {
        words.insert(words.end(), {"--max-price", roundTripText(*filters.maxPrice)});
    }
    if (filters.minRating > 0) {
        words.insert(words.end(), {"--min-rating", roundTripText(filters.minRating)});
    }
    if (filters.minRatingCount > 0) {
        words.insert(words.end(), {"--min-ratings", std::to_string(filters.minRatingCount)});
    }
    if (filters.genre) {
        words.insert(words.end(), {"--genre", quotedWord(*filters.genre)});
    }
    const std::pair<const char*, std::string_view> choices[] = {{"--updated-within", optionWord(filters.updatedWithin)},
                                                                {"--max-size", optionWord(filters.maxSize)},
                                                                {"--purchases", optionWord(filters.purchases)},
                                                                {"--architecture", optionWord(filters.architecture)}};
    for (const auto& [option, word] : choices) {
        if (!word.empty()) {
            words.insert(words.end(), {option, std::string(word)});
        }
    }
    if (filters.runsOn.kind() == OSRequirement::Kind::atMost) {
        words.insert(words.end(), {"--runs-on", shellWord(filters.runsOn.version())});
    }
    const auto& released = filters.released;
    const std::string value = std::to_string(released.value());
    if (released.kind() == ReleasedFilter::Kind::within) {
        words.insert(words.end(), {"--released-within", value});
    } else if (released.kind() == ReleasedFilter::Kind::before) {
        words.insert(words.end(), {"--released-before", value});
    } else if (released.kind() == ReleasedFilter::Kind::from) {
        words.insert(words.end(), {"--released-after", value});
    }
    if (filters.hideOwned) {
        words.emplace_back("--hide-owned");
    }
}

} // namespace

std::map<std::string, std::string> filterDictionary(const AppFilters& filters)
{
    std::map<std::string, std::string> dictionary;
    if (filters.price != PriceFilter::any) {
        dictionary["price"] = filters.price == PriceFilter::free ? "free" : "paid";
    }
    if (filters.maxPrice) {
        dictionary["maxPrice"] = roundTripText(*filters.maxPrice);
    }
    if (filters.minRating > 0) {
        dictionary["minRating"] = roundTripText(filters.minRating);
    }
    if (filters.minRatingCount > 0) {
        dictionary["minRatings"] = std::to_string(filters.minRatingCount);
    }
    if (filters.genre) {
        dictionary["genre"] = *filters.genre;
    }
    addWord(dictionary, "updatedWithin", filters.updatedWithin);
    addWord(dictionary, "maxSize", filters.maxSize);
    addWord(dictionary, "purchases", filters.purchases);
    addWord(dictionary, "architecture", filters.architecture);
    addReleased(dictionary, filters.released);
    if (filters.runsOn.kind() == OSRequirement::Kind::atMost) {
        dictionary["runsOn"] = filters.runsOn.version();
    }
    if (filters.hideOwned) {
        dictionary["hideOwned"] = "true";
    }
    return dictionary;
}

std::string searchCommand(const std::string& term, const std::vector<std::string>& optionWords)
{
    std::vector<std::string> words = {"korvane", "search"};
    const bool readsAsOption = term.starts_with("-");
    if (!readsAsOption) {
        words.push_back(quotedWord(term));
    }
    words.insert(words.end(), optionWords.begin(), optionWords.end());
    if (readsAsOption) {
        words.insert(words.end(), {"--", quotedWord(term)});
    }
    return joined(words, " ");
}

std::string searchCommandLine(const std::string& query, const std::optional<std::string>& platform,
                              const std::optional<std::string>& country, const std::optional<std::string>& sortRaw,
                              const AppFilters& filters)
{
    std::vector<std::string> words;
    if (platform && *platform != "mac") {
        words.insert(words.end(), {"--platform", shellWord(*platform)});
    }
    if (country) {
        words.insert(words.end(), {"--country", shellWord(*country)});
    }
    addFilterWords(words, filters);
    if (sortRaw) {
        if (const auto order = sortOrderFromRaw(*sortRaw)) {
            if (const auto word = optionWord(*order); !word.empty()) {
                words.insert(words.end(), {"--sort", std::string(word)});
            }
        }
    }
    words.emplace_back("--json");
    return searchCommand(query, words);
}

} // namespace korvane::CLICommands
