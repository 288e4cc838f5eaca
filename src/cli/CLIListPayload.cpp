#include "cli/CLIListPayload.h"

namespace korvane::CLICommands {

std::string listHeader(const std::string& noun, std::int64_t count, std::int64_t total)
{
    if (count == total) {
        return std::to_string(count) + " " + noun;
    }
    return std::to_string(count) + " of " + std::to_string(total) + " " + noun;
}

} // namespace korvane::CLICommands
