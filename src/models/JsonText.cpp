#include "models/JsonText.h"

#include "models/UnicodeText.h"

#include <cmath>
#include <cstdio>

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
    return withEscapedControls(value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string withEscapedControls(std::string_view json)
{
    // The encoder escapes the C0 controls inside strings already, and outside them JSON holds only ASCII:
    // what is left stands inside a string, where an escape means the same character.
    return UnicodeText::withReplacedCharacters(json, [](std::int32_t c) -> std::optional<std::string> {
        if (c < 0x7F || !UnicodeText::isActingControl(static_cast<char32_t>(c))) {
            return std::nullopt;
        }
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        return std::string(escape);
    });
}

} // namespace korvane
