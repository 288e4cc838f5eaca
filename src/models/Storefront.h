#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// One of the store's per-country stores.
struct Storefront
{
    /// Two lower-case letters, as the store writes them in addresses and "country" queries.
    std::string code;
    /// The English display name.
    std::string name;
    /// The two regional-indicator symbols of the code.
    std::string flag;

    const std::string& id() const { return code; }

    bool operator==(const Storefront&) const = default;

    /// The 51 storefronts the system offers, in their fixed order (by English name, except that
    /// United Arab Emirates stands before Ukraine). Never sorted at run time.
    static const std::vector<Storefront>& all();

    /// The user's region when it is in the table, else "us".
    static std::string defaultCode();
};

/// The storefront of the table with exactly that code; nothing when none has it.
const Storefront* storefrontWithCode(std::string_view code);

/// The storefront of the table with that code; the table's first one (Argentina) when none has it.
const Storefront& storefrontOrFirst(std::string_view code);

/// The flag emoji of a two-letter code: "us" gives U+1F1FA U+1F1F8.
std::string flagEmoji(std::string_view code);

/// A storefront code from outside, lower-cased, when it is exactly two ASCII letters.
std::optional<std::string> checkedStorefrontCode(std::string_view text);

} // namespace korvane

template <>
struct std::hash<korvane::Storefront>
{
    std::size_t operator()(const korvane::Storefront& storefront) const noexcept;
};
