/*
 * Builds the catalog's addresses from a web base, a storefront code and query items. catalogBase
 * or editorialBase gives the beginning, the caller adds a path and the text from query(), and
 * checked() returns the whole only when it is valid and may be fetched. A refused storefront code
 * travels on as an empty optional, so callers need one test at the end.
 */
#include "services/CatalogAddress.h"

#include "models/Storefront.h"
#include "models/Url.h"
#include "platform/UrlPolicy.h"

namespace korvane::CatalogAddress {

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string encoded(std::string_view text, bool keepComma)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (isUnreserved(c) || (keepComma && c == ',')) {
            out += c;
        } else {
            // Without the cast, a char above 0x7F could be negative and index outside kHex. The
            // byte 0xC3 gives 12 and 3, so "%C3"; a UTF-8 character is encoded byte by byte.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> base(const std::string& webBase, std::string_view root, const std::string& country)
{
    const auto code = checkedStorefrontCode(country);
    if (!code) {
        return std::nullopt;
    }
    return webBase + std::string(root) + encoded(*code, false);
}

} // namespace

std::optional<std::string> catalogBase(const std::string& webBase, const std::string& country)
{
    return base(webBase, "/api/apps/v1/catalog/", country);
}

std::optional<std::string> editorialBase(const std::string& webBase, const std::string& country)
{
    return base(webBase, "/api/apps/v1/editorial/", country);
}

std::string_view catalogPlatform(Platform platform)
{
    return catalogPlatform(platform == Platform::mac);
}

std::string_view catalogPlatform(bool isMac)
{
    return isMac ? "mac" : "ipad";
}

std::string query(const std::vector<std::pair<std::string, std::string>>& items)
{
    std::string out;
    for (const auto& [name, value] : items) {
        // Without items the result is empty, with no lone "?". The name "limit[reviews]" goes out
        // as "limit%5Breviews%5D".
        out += out.empty() ? "?" : "&";
        out += encoded(name, true) + "=" + encoded(value, true);
    }
    return out;
}

std::string joined(const std::vector<std::int64_t>& ids)
{
    std::string out;
    for (const auto id : ids) {
        out += (out.empty() ? "" : ",") + std::to_string(id);
    }
    return out;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The index decides on the comma, not whether out is empty, so an empty first text keeps
        // its place: {"", "a"} gives ",a".
        out += (i == 0 ? "" : ",") + texts[i];
    }
    return out;
}

std::optional<std::string> checked(std::string url)
{
    if (!isValidUrl(url) || !UrlPolicy::isFetchable(url)) {
        return std::nullopt;
    }
    return url;
}

std::optional<std::string> checked(const std::optional<std::string>& base, const std::string& rest)
{
    return base ? checked(*base + rest) : std::nullopt;
}

} // namespace korvane::CatalogAddress
