#include "cli/CLIJson.h"

#include <cmath>
#include <ctime>

namespace korvane::CLICommands {

namespace {

bool allNumbersFinite(const nlohmann::json& value)
{
    if (value.is_number_float()) {
        return std::isfinite(value.get<double>());
    }
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (!allNumbersFinite(element)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::optional<std::string> jsonText(const nlohmann::json& value)
{
    if (!allNumbersFinite(value)) {
        return std::nullopt;
    }
    // nlohmann's object keeps its keys sorted and never escapes "/".
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string timestampText(Date date)
{
    return formatIso8601(date);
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
