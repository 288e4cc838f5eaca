#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// Width and height of a store image address.
struct PixelSize
{
    double width = 0;
    double height = 0;

    bool operator==(const PixelSize&) const = default;
};

/// A size segment "/" + width + "x" + height + "bb." found in an image address (ASCII digits only).
struct SizeSegment
{
    std::size_t start = 0;
    std::size_t length = 0;
    std::string_view width;
    std::string_view height;
};

/// The size segment that begins at start, or nothing. Linear in the text, never recursive.
std::optional<SizeSegment> sizeSegmentAt(std::string_view text, std::size_t start);

/// The address with its size segment (".../392x696bb.png") scaled up so its longer side is at least
/// longestSide; only ever enlarges. Any address that cannot be rewritten comes back unchanged.
std::string artworkURL(const std::string& url, int longestSide);

/// A square size segment rewritten to side x side (enlarging or shrinking); a non-square or missing
/// size segment leaves the address unchanged.
std::string resizedSquareArtwork(const std::string& url, int side);

/// The size written at the start of the address's last path segment ("392x696bb.png"), or nothing.
std::optional<PixelSize> pixelSize(const std::string& url);

} // namespace korvane
