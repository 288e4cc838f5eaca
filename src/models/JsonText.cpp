#include "models/JsonText.h"

#include "models/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unicode/utf8.h>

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
    const auto* data = reinterpret_cast<const uint8_t*>(json.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(json.size(), INT32_MAX));
    std::string out;
    out.reserve(json.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        // The encoder escapes the C0 controls inside strings already, and outside them JSON holds only
        // ASCII: what is left stands inside a string, where an escape means the same character.
        if (c >= 0x7F && UnicodeText::isActingControl(static_cast<char32_t>(c))) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out.append(json.data() + start, static_cast<std::size_t>(i - start));
        }
    }
    return out;
}

} // namespace korvane
