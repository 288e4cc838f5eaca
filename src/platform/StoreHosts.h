#pragma once

#include <optional>
#include <string>

namespace korvane {

/// Base addresses of the store's services, without a trailing "/". The defaults are the store's
/// HTTPS hosts; KORVANE_SEARCH_URL, KORVANE_WEB_URL and KORVANE_PRICE_DATA_URL override them.
struct StoreHosts
{
    static constexpr const char* defaultSearchBase = "https://itunes.apple.com";
    static constexpr const char* defaultWebBase = "https://apps.apple.com";

    std::string searchBase = defaultSearchBase;
    std::string webBase = defaultWebBase;
    /// The published price history has no known host: absent unless configured.
    std::optional<std::string> priceDataBase;

    /// Reads the overrides from the environment; an empty variable counts as unset. Throws
    /// std::invalid_argument, naming the variable, for an override that is not an https address
    /// (plain http only for a loopback host) or that carries a query or fragment.
    static StoreHosts fromEnvironment();

    /// Checks one override and returns it without a trailing "/"; throws as above.
    static std::string validatedBase(const std::string& variable, const std::string& value);
};

} // namespace korvane
