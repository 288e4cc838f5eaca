#include "models/RecordRules.h"

namespace korvane::RecordRules {

std::optional<std::string> sellerOf(const ITunesApp& app)
{
    return app.sellerName ? app.sellerName : app.artistName;
}

std::optional<std::string> artworkOf(const ITunesApp& app)
{
    return app.artworkUrl512 ? app.artworkUrl512 : app.artworkUrl100;
}

std::optional<Url> parsedURL(const std::optional<std::string>& text)
{
    return text ? Url::parse(*text) : std::nullopt;
}

const Storefront& storefrontOf(std::string_view country)
{
    const auto& all = Storefront::all();
    for (const Storefront& storefront : all) {
        if (storefront.code == country) {
            return storefront;
        }
    }
    return all.front();
}

std::string kindOf(Platform platform)
{
    return platform == Platform::mac ? "mac-software" : "software";
}

Platform platformOf(const ITunesApp& app, Platform asked)
{
    if (!app.kind) {
        return asked;
    }
    if (*app.kind == "mac-software") {
        return Platform::mac;
    }
    // "software" is sold for iPhone and iPad alike: an iPad list keeps its platform, a Mac list does not.
    return asked == Platform::mac ? Platform::iphone : asked;
}

std::string platformTitle(Platform platform)
{
    switch (platform) {
    case Platform::mac:
        return "Mac";
    case Platform::iphone:
        return "iPhone";
    case Platform::ipad:
        return "iPad";
    }
    return "Mac";
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += parts[i];
    }
    return text;
}

std::string joinSummary(const std::vector<std::string>& parts)
{
    return joined(parts, " \u00B7 ");
}

} // namespace korvane::RecordRules
