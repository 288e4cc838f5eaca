#pragma once

#include "cli/CLIContext.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One member of a collection as the command line shows it.
struct CLICollectionEntry
{
    std::int64_t trackId = 0;
    std::string name;
    std::optional<std::string> seller;
    std::optional<std::string> country;
    std::optional<std::string> platform;
    /// Never the empty text.
    std::optional<std::string> note;
    std::optional<std::string> addedAt;

    nlohmann::json toJson() const;
};

/// One collection; its members only when the command was asked for collections by name.
struct CLICollection
{
    std::string name;
    std::optional<std::string> symbol;
    std::optional<std::string> createdAt;
    std::int64_t count = 0;
    std::optional<std::vector<CLICollectionEntry>> apps;

    nlohmann::json toJson() const;
};

namespace CLICommands {

/// `korvane collections [name]`.
CLIResult collections(CLIContext& context, const std::vector<std::string>& arguments);

std::string collectionsText(const std::vector<CLICollection>& collections);

/// The text without line feeds, carriage returns or other Unicode line breaks at either end.
std::string trimmedLineBreaks(std::string_view text);

} // namespace CLICommands

} // namespace korvane
