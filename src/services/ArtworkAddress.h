#pragma once

#include <optional>
#include <string>

namespace korvane {

/// Width and height of a store image address.
struct PixelSize
{
    double width = 0;
    double height = 0;

    bool operator==(const PixelSize&) const = default;
};

/// The address with its size segment (".../392x696bb.png") scaled up so its longer side is at least
/// longestSide; only ever enlarges. Any address that cannot be rewritten comes back unchanged.
std::string artworkURL(const std::string& url, int longestSide);

/// A square size segment rewritten to side x side (enlarging or shrinking); a non-square or missing
/// size segment leaves the address unchanged.
std::string resizedSquareArtwork(const std::string& url, int side);

/// The size written at the start of the address's last path segment ("392x696bb.png"), or nothing.
std::optional<PixelSize> pixelSize(const std::string& url);

} // namespace korvane
