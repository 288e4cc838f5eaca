/*
 * Holds the fixed table of storefronts and the helpers that look up, check and illustrate their
 * codes. Storefront::all builds the full rows, flags included, from the constant code and name
 * pairs on first use, and the lookups search those rows. Codes are compared exactly, in lower
 * case, so a code from outside should pass through checkedStorefrontCode before a lookup.
 */
#include "models/Storefront.h"

#include "models/HashValues.h"
#include "models/UserLocale.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korvane {

namespace {

// The table's own order; pickers, comparisons and loops over all storefronts follow it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 51> kStorefronts = {{
    {"ar", "Argentina"},
    {"au", "Australia"},
    {"at", "Austria"},
    {"be", "Belgium"},
    {"br", "Brazil"},
    {"bg", "Bulgaria"},
    {"ca", "Canada"},
    {"cl", "Chile"},
    {"cn", "China"},
    {"co", "Colombia"},
    {"hr", "Croatia"},
    {"cz", "Czechia"},
    {"dk", "Denmark"},
    {"eg", "Egypt"},
    {"fi", "Finland"},
    {"fr", "France"},
    {"de", "Germany"},
    {"gr", "Greece"},
    {"hk", "Hong Kong"},
    {"hu", "Hungary"},
    {"in", "India"},
    {"id", "Indonesia"},
    {"ie", "Ireland"},
    {"il", "Israel"},
    {"it", "Italy"},
    {"jp", "Japan"},
    {"my", "Malaysia"},
    {"mx", "Mexico"},
    {"nl", "Netherlands"},
    {"nz", "New Zealand"},
    {"no", "Norway"},
    {"ph", "Philippines"},
    {"pl", "Poland"},
    {"pt", "Portugal"},
    {"ro", "Romania"},
    {"sa", "Saudi Arabia"},
    {"sg", "Singapore"},
    {"sk", "Slovakia"},
    {"za", "South Africa"},
    {"kr", "South Korea"},
    {"es", "Spain"},
    {"se", "Sweden"},
    {"ch", "Switzerland"},
    {"tw", "Taiwan"},
    {"th", "Thailand"},
    {"tr", "T\u00fcrkiye"},
    {"ae", "United Arab Emirates"},
    {"ua", "Ukraine"},
    {"gb", "United Kingdom"},
    {"us", "United States"},
    {"vn", "Vietnam"},
}};

// Guards the | 0x20 steps below, which give a lower-case letter only when the character is a
// letter.
bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// UTF-8 of a code point in the supplementary planes (four bytes).
void appendFourByteUtf8(std::string& out, char32_t codePoint)
{
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

} // namespace

// "us" is found but "US" is not. The pointer refers to the static table, so the caller must not
// delete it and may keep it while the program runs.
const Storefront* storefrontWithCode(std::string_view code)
{
    const auto& all = Storefront::all();
    const auto found = std::find_if(all.begin(), all.end(), [code](const Storefront& row) { return row.code == code; });
    return found != all.end() ? &*found : nullptr;
}

const Storefront& storefrontOrFirst(std::string_view code)
{
    const Storefront* found = storefrontWithCode(code);
    // The table is a non-empty constant, so front() has a row to return.
    return found != nullptr ? *found : Storefront::all().front();
}

std::string flagEmoji(std::string_view code)
{
    constexpr char32_t kRegionalIndicatorA = 0x1F1E6;
    std::string flag;
    for (char c : code) {
        if (isAsciiLetter(c)) {
            const char lower = static_cast<char>(c | 0x20);
            // For "us", 'u' is 20 letters after 'a', giving 0x1F1E6 + 20 = 0x1F1FA, written as the
            // bytes F0 9F 87 BA. Characters that are not letters are skipped, so a code without
            // letters gives an empty text.
            appendFourByteUtf8(flag, kRegionalIndicatorA + static_cast<char32_t>(lower - 'a'));
        }
    }
    return flag;
}

// Checks the form, not the table: "XX" gives "xx", although no storefront has that code.
std::optional<std::string> checkedStorefrontCode(std::string_view text)
{
    // The size test comes first so that the two index reads stay in range.
    if (text.size() != 2 || !isAsciiLetter(text[0]) || !isAsciiLetter(text[1])) {
        return std::nullopt;
    }
    return std::string{static_cast<char>(text[0] | 0x20), static_cast<char>(text[1] | 0x20)};
}

const std::vector<Storefront>& Storefront::all()
{
    // A local static is initialised once, even when several threads make the first call, and is
    // ready whenever another static's initialiser needs it.
    static const std::vector<Storefront> table = [] {
        std::vector<Storefront> rows;
        rows.reserve(kStorefronts.size());
        for (const auto& [code, name] : kStorefronts) {
            rows.push_back({std::string(code), std::string(name), flagEmoji(code)});
        }
        return rows;
    }();
    return table;
}

std::string Storefront::defaultCode()
{
    const auto region = UserLocale::regionCode();
    // The region must match a table code exactly, so the returned code can be looked up with
    // storefrontWithCode; "us" is in the table too.
    if (region && storefrontWithCode(*region) != nullptr) {
        return *region;
    }
    return "us";
}

} // namespace korvane

// Hashes the same three fields that the defaulted equality compares, so equal storefronts have
// equal hashes.
std::size_t std::hash<korvane::Storefront>::operator()(const korvane::Storefront& storefront) const noexcept
{
    return korvane::hashValues(storefront.code, storefront.name, storefront.flag);
}
