/*
 * Picks a showcase row's preview from the search record for Mac apps that have Mac screenshots,
 * from the product page for other apps in a Mac list, and otherwise from the record's previews for
 * the platform, sizing each address it returns.
 */
#include "services/ShowcasePreview.h"

#include "services/ArtworkAddress.h"

namespace korvane {

namespace {

ShowcasePreview landscape(const std::string& url)
{
    return {ShowcasePreview::Kind::landscape, {artworkURL(url, ShowcasePreview::kLongestSide)}};
}

} // namespace

bool ShowcasePreview::isMacAppWithMacScreenshots(const ITunesApp& app)
{
    return app.kind == "mac-software" && !app.screenshotURLs(Platform::mac).empty();
}

ShowcasePreview ShowcasePreview::content(const ITunesApp& app, Platform platform,
                                         const std::optional<std::vector<std::string>>& pageScreenshots)
{
    // When this record gives no preview for the platform asked for, the choice goes on to the
    // general one below.
    if (isMacAppWithMacScreenshots(app)) {
        const auto previews = app.previewScreenshots(platform, 4);
        if (!previews.empty()) {
            return landscape(previews.front());
        }
    } else if (platform == Platform::mac) {
        // Without a page the choice must wait; a page read with no screenshots falls through to
        // the record's previews.
        if (!pageScreenshots) {
            return {Kind::pending, {}};
        }
        if (!pageScreenshots->empty()) {
            return landscape(pageScreenshots->front());
        }
    }
    const auto previews = app.previewScreenshots(platform, 8);
    if (previews.empty()) {
        return {Kind::none, {}};
    }
    const auto first = artworkURL(previews.front(), kLongestSide);
    // The first picture decides for all; a square one, or one of unknown size, counts as portrait.
    if (const auto size = pixelSize(first); size && size->width > size->height) {
        return {Kind::landscape, {first}};
    }
    // Eight previews on iPad give three addresses, two give two.
    const std::size_t count = platform == Platform::ipad ? 3 : 4;
    ShowcasePreview result{Kind::portrait, {}};
    for (std::size_t i = 0; i < previews.size() && i < count; ++i) {
        result.urls.push_back(artworkURL(previews[i], kLongestSide));
    }
    return result;
}

} // namespace korvane
