/*
 * Splits each Cache-Control field at its unquoted commas and folds the directives into one result,
 * so several fields act like one long list.
 */
#include "platform/CacheControl.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <string_view>

namespace korvane {

namespace {

// Directive values above this (about 68 years) are taken as this.
constexpr double kLongestAge = 2147483648.0;

double ageSeconds(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    // A sign, a fraction or a missing number fails here too: "-5" and "1.5" both give 0.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    double seconds = 0;
    for (const char digit : value) {
        // Capping after each digit keeps a very long number from growing to infinity; once
        // reached, the cap holds.
        seconds = std::min(seconds * 10 + (digit - '0'), kLongestAge);
    }
    return seconds;
}

void apply(CacheControl& control, std::string_view directive)
{
    // Without an equals sign, find gives npos and substr(0, npos) takes the whole directive as the
    // name.
    const auto equals = directive.find('=');
    const auto name = AsciiText::lowered(AsciiText::trimmed(directive.substr(0, equals)));
    const auto value =
        equals == std::string_view::npos ? std::string_view() : AsciiText::trimmed(directive.substr(equals + 1));
    if (name == "no-store") {
        control.noStore = true;
    } else if (name == "no-cache") {
        control.noCache = true;
    } else if (name == "max-age" && !control.maxAge) {
        control.maxAge = ageSeconds(value);
    }
}

} // namespace

CacheControl CacheControl::of(const HttpHeaders& headers)
{
    CacheControl control;
    for (const auto& [name, value] : headers) {
        if (!AsciiText::equalsIgnoringCase(name, "Cache-Control")) {
            continue;
        }
        // Commas inside a quoted value (no-cache="a, b") do not end the directive.
        bool quoted = false;
        std::size_t start = 0;
        // The index goes one past the end so that the last directive is applied too, even when a
        // quote was never closed. For "no-cache, max-age=60" the cuts fall at 8 and 20.
        for (std::size_t i = 0; i <= value.size(); ++i) {
            if (i < value.size() && value[i] == '"') {
                quoted = !quoted;
            } else if (i == value.size() || (value[i] == ',' && !quoted)) {
                apply(control, std::string_view(value).substr(start, i - start));
                start = i + 1;
            }
        }
    }
    return control;
}

} // namespace korvane
