#include "cli/CLIJson.h"

#include "models/JsonText.h"

#include <cmath>
#include <ctime>

namespace korvane::CLICommands {

std::optional<std::string> jsonText(const nlohmann::json& value)
{
    return prettyJsonText(value);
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
    ::tzset();
    const auto seconds = static_cast<std::time_t>(std::floor(date.unixTime()));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

} // namespace korvane::CLICommands
