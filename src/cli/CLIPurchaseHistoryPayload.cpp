#include "cli/CLIPurchaseHistoryPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"

#include <charconv>

namespace korvane {

namespace {

// "%+.1f" with a point in every locale.
std::string signedPercentText(double percent)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    return text.starts_with("-") ? text : "+" + text;
}

} // namespace

nlohmann::json CLIPurchaseHistoryPayload::Entry::toJson() const
{
    nlohmann::json object = {{"price", price}};
    CLICommands::setIfPresent(object, "date", date);
    return object;
}

nlohmann::json CLIPurchaseHistoryPayload::Purchase::toJson() const
{
    nlohmann::json object = {{"name", name},
                             {"subscription", subscription},
                             {"price", price},
                             {"changes", changes},
                             {"history", CLICommands::jsonArray(history)}};
    using CLICommands::setIfPresent;
    setIfPresent(object, "productId", productId);
    setIfPresent(object, "period", period);
    setIfPresent(object, "periodDays", periodDays);
    setIfPresent(object, "currency", currency);
    setIfPresent(object, "since", since);
    setIfPresent(object, "previousPrice", previousPrice);
    setIfPresent(object, "changePercent", changePercent);
    return object;
}

std::string CLIPurchaseHistoryPayload::Purchase::textLine() const
{
    using namespace CLICommands;
    const std::string label = terminalLine(period ? name + ", " + *period : name);
    std::string line = "  " + padCell(truncated(label, 34, 33), 35) + padCell(formatPrice(price, currency), 11);
    if (previousPrice) {
        line += "was " + formatPrice(*previousPrice, currency);
        if (changePercent) {
            line += " (" + signedPercentText(*changePercent) + "%)";
        }
    } else if (since) {
        line += "unchanged since " + *since;
    }
    return line;
}

nlohmann::json CLIPurchaseHistoryPayload::Storefront::toJson() const
{
    return {{"country", country}, {"purchases", CLICommands::jsonArray(purchases)}};
}

nlohmann::json CLIPurchaseHistoryPayload::toJson() const
{
    return {{"trackId", trackId},
            {"name", name},
            {"watched", watched},
            {"storefronts", CLICommands::jsonArray(storefronts)}};
}

std::string CLIPurchaseHistoryPayload::text(const std::string& name, bool watched,
                                            const std::vector<Storefront>& storefronts)
{
    std::vector<std::string> lines = {CLICommands::terminalLine(name) + ", in-app purchase prices"};
    if (!watched) {
        lines.emplace_back("No longer on the watchlist, so these stopped updating.");
    }
    for (const auto& storefront : storefronts) {
        lines.emplace_back();
        lines.push_back(CLICommands::terminalLine(storefront.country) + ":");
        if (storefront.purchases.empty()) {
            lines.emplace_back("  Nothing recorded yet. In-app prices are read with the watchlist's price checks, "
                               "every few hours while Korvane runs.");
        }
        for (const auto& purchase : storefront.purchases) {
            lines.push_back(purchase.textLine());
        }
    }
    return CLICommands::joined(lines);
}

} // namespace korvane
