#include "models/DecimalParsing.h"

#include <charconv>

namespace korvane {

std::optional<std::int64_t> parseDecimalInteger(std::string_view text)
{
    // from_chars accepts a "-" but not a "+", and stops at the first non-digit.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace korvane
