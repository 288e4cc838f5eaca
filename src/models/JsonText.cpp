#include "models/JsonText.h"

#include <cmath>

namespace korvane {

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

std::optional<std::string> prettyJsonText(const nlohmann::json& value)
{
    if (!allNumbersFinite(value)) {
        return std::nullopt;
    }
    // nlohmann's object keeps its keys sorted and never escapes "/".
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace korvane
