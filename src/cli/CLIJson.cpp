#include "cli/CLIJson.h"

#include "cli/CLIError.h"
#include "models/JsonText.h"
#include "models/LocalTime.h"

#include <cmath>
#include <cstdio>

namespace korvane::CLICommands {

std::optional<std::string> jsonText(const nlohmann::json& value)
{
    return prettyJsonText(value);
}

std::string jsonAnswer(const nlohmann::json& value)
{
    if (auto text = jsonText(value)) {
        return std::move(*text);
    }
    throw CLIError(CLIError::Code::internalFailure, "The answer holds a number that JSON cannot express.",
                   {"Run the same command without --json to read it as text."});
}

std::string timestampText(Date date)
{
    return formatIso8601(date);
}

std::optional<std::string> timestampText(const std::optional<Date>& date)
{
    return date ? std::optional<std::string>(timestampText(*date)) : std::nullopt;
}

std::string dayText(Date date)
{
    const LocalTime local = LocalTime::of(date);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld-%02d-%02d", local.year, local.month, local.day);
    return buffer;
}

} // namespace korvane::CLICommands
