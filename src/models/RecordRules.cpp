#include "models/RecordRules.h"

#include "models/UnicodeText.h"

#include <algorithm>

namespace korvane::RecordRules {

namespace {

/// Whether the record's device families ("iphone", "ipad") or supported devices ("iPhone12-iPhone12")
/// name the family.
bool namesDevice(const ITunesApp& app, std::string_view family)
{
    const auto names = [family](const std::optional<std::vector<std::string>>& list) {
        return list && std::any_of(list->begin(), list->end(), [family](const std::string& name) {
                   return UnicodeText::lowercased(name).starts_with(family);
               });
    };
    return names(app.deviceFamilies) || names(app.supportedDevices);
}

} // namespace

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
    // "software" is sold for iPhone, iPad or both: a record that names its devices is acted on for one it
    // is sold for; otherwise an iPad list keeps its platform, a Mac list does not.
    const Platform ios = asked == Platform::mac ? Platform::iphone : asked;
    const bool forIphone = namesDevice(app, "iphone");
    const bool forIpad = namesDevice(app, "ipad");
    if (ios == Platform::ipad && forIphone && !forIpad) {
        return Platform::iphone;
    }
    if (ios == Platform::iphone && forIpad && !forIphone) {
        return Platform::ipad;
    }
    return ios;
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
