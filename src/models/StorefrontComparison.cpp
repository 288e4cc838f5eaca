/*
 * Turns the price rows of one app into display texts and finds the cheapest and dearest
 * storefronts within a currency. availablePrices filters the rows first, candidates narrows them
 * to non-zero prices in one currency, and cheapest and mostExpensive pick from those. isCheapest
 * and summary build on these and on comparableCurrencies. Results are computed afresh from prices
 * on each call, as copies.
 */
#include "models/StorefrontComparison.h"

#include "models/UserLocale.h"

#include <algorithm>
#include <map>

namespace korvane {

std::string StorefrontPrice::priceText() const
{
    // Must come before the availability test: a failed row is not available either and would read
    // "Not available".
    if (failure) {
        return "Couldn't check";
    }
    if (!isAvailable) {
        return "Not available";
    }
    // Comes before the store's own text, so a price of 0 reads "Free" even when that text is
    // "$0.00".
    if (price && *price == 0) {
        return "Free";
    }
    if (formattedPrice && !formattedPrice->empty()) {
        return *formattedPrice;
    }
    // Reached with neither a price nor a text; it also makes the dereferences below valid.
    if (!price) {
        return "\u2014";
    }
    if (currency) {
        return UserLocale::currencyText(*price, *currency);
    }
    return UserLocale::decimalText(*price);
}

std::vector<StorefrontPrice> StorefrontComparison::failedPrices() const
{
    std::vector<StorefrontPrice> rows;
    std::copy_if(prices.begin(), prices.end(), std::back_inserter(rows),
                 [](const StorefrontPrice& row) { return row.failure.has_value(); });
    return rows;
}

std::vector<StorefrontPrice> StorefrontComparison::availablePrices() const
{
    std::vector<StorefrontPrice> rows;
    std::copy_if(prices.begin(), prices.end(), std::back_inserter(rows),
                 [](const StorefrontPrice& row) { return row.isAvailable && row.price.has_value(); });
    return rows;
}

std::vector<std::string> StorefrontComparison::comparableCurrencies() const
{
    // The map keeps its keys sorted, which gives the codes their order. Rows of 4.99 USD, 5.99 USD
    // and 4.99 EUR yield USD alone, as EUR has a single row.
    std::map<std::string, int> counts;
    for (const auto& row : availablePrices()) {
        if (*row.price != 0 && row.currency) {
            ++counts[*row.currency];
        }
    }
    std::vector<std::string> codes;
    for (const auto& [code, count] : counts) {
        if (count >= 2) {
            codes.push_back(code);
        }
    }
    return codes;
}

std::vector<StorefrontPrice> StorefrontComparison::candidates(const std::string& currency) const
{
    std::vector<StorefrontPrice> rows;
    // availablePrices returns copies, so moving rows out of them leaves prices untouched.
    for (auto& row : availablePrices()) {
        // A row without a currency compares unequal to any code and drops out.
        if (row.currency == currency && *row.price != 0) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::optional<StorefrontPrice> StorefrontComparison::cheapest(const std::string& currency) const
{
    const auto rows = candidates(currency);
    // min_element keeps the first of equal elements.
    const auto found =
        std::min_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return *a.price < *b.price; });
    // With no candidates the iterator is the end and must not be dereferenced.
    return found == rows.end() ? std::nullopt : std::optional<StorefrontPrice>(*found);
}

std::optional<StorefrontPrice> StorefrontComparison::mostExpensive(const std::string& currency) const
{
    const auto rows = candidates(currency);
    // Strictly greater only, so the earlier of equal rows stays.
    const auto found =
        std::min_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return *a.price > *b.price; });
    return found == rows.end() ? std::nullopt : std::optional<StorefrontPrice>(*found);
}

bool StorefrontComparison::isCheapest(const StorefrontPrice& row) const
{
    if (!row.currency) {
        return false;
    }
    const auto comparable = comparableCurrencies();
    if (std::find(comparable.begin(), comparable.end(), *row.currency) == comparable.end()) {
        return false;
    }
    const auto lowest = cheapest(*row.currency);
    // Compares storefront codes, not prices, so of rows at 3, 3 and 5 just the first counts as
    // cheapest.
    if (!lowest || lowest->storefront.code != row.storefront.code) {
        return false;
    }
    const auto highest = mostExpensive(*row.currency);
    const double highestPrice = highest ? highest->price.value_or(0) : 0;
    // When all comparable rows cost the same, none is marked.
    return highestPrice > row.price.value_or(0);
}

std::optional<std::string> StorefrontComparison::summary() const
{
    // The first currency by code with a price difference wins, even if a later one saves more.
    // With EUR at 5 and 5 and USD at 3 and 5, EUR is skipped and the text reports a saving of 2
    // USD.
    for (const auto& currency : comparableCurrencies()) {
        const auto lowest = cheapest(currency);
        const auto highest = mostExpensive(currency);
        if (!lowest || !highest || !lowest->price || !highest->price || !(*highest->price > *lowest->price)) {
            continue;
        }
        const double saving = *highest->price - *lowest->price;
        return lowest->storefront.flag + " " + lowest->storefront.name + " is " +
               UserLocale::currencyText(saving, currency) + " cheaper than " + highest->storefront.flag + " " +
               highest->storefront.name;
    }
    return std::nullopt;
}

} // namespace korvane
