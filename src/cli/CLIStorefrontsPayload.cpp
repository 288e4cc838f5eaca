#include "cli/CLIStorefrontsPayload.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"

namespace korvane {

nlohmann::json CLIStorefrontPrice::toJson() const
{
    if (error) {
        return {{"country", country}, {"error", *error}};
    }
    nlohmann::json object = {{"country", country}, {"available", available}};
    CLICommands::setIfPresent(object, "price", price);
    CLICommands::setIfPresent(object, "formattedPrice", formattedPrice);
    CLICommands::setIfPresent(object, "currency", currency);
    return object;
}

nlohmann::json CLIStorefrontsPayload::toJson() const
{
    nlohmann::json object = {{"trackId", trackId}, {"storefronts", CLICommands::jsonArray(storefronts)}};
    CLICommands::setIfPresent(object, "name", name);
    return object;
}

std::string CLIStorefrontsPayload::text(std::int64_t trackId, const std::optional<std::string>& name,
                                        const std::vector<CLIStorefrontPrice>& prices)
{
    std::vector<std::string> lines = {name ? CLICommands::terminalLine(*name) : std::to_string(trackId), ""};
    for (const auto& price : prices) {
        const std::string shown = price.error            ? "could not be asked"
                                  : !price.available     ? "not sold here"
                                  : price.formattedPrice ? CLICommands::terminalLine(*price.formattedPrice)
                                                         : "\xE2\x80\x94";
        lines.push_back(CLICommands::padCell(CLICommands::upperCasedCode(price.country), 6) + shown);
    }
    return CLICommands::joined(lines);
}

} // namespace korvane
