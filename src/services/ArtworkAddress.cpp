/*
 * Reads the pixel size from store image addresses and rewrites it to ask for another size.
 * sizeSegmentAt finds the exact span that can be replaced, while pixelSize reads the numbers more
 * loosely from the start of the last path segment. artworkURL needs both readings and only
 * enlarges; resizedSquareArtwork needs just the span and its two texts. Both return the address
 * they were given when a step fails.
 */
#include "services/ArtworkAddress.h"

#include "models/Url.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace korvane {

namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Empty pieces are dropped, so "392x696" and "x392xx696" both give "392" and "696".
std::vector<std::string> piecesAtX(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        // std::min turns the npos of a failed search into the text's length. After the last piece
        // start is then one past the size, which ends the loop.
        const auto end = std::min(text.find('x', start), text.size());
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

std::optional<double> positiveNumber(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up, so "392b" is refused, as are zero, negative numbers and
    // values too large for a double.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::string lastPathSegment(const std::string& url)
{
    const auto parsed = Url::parse(url);
    std::string path = parsed ? parsed->rest : url;
    // The query and fragment go first, so a slash inside them is not taken for the last one of the
    // path: "/a/392x696bb.png?u=/b" gives "392x696bb.png".
    path = path.substr(0, path.find_first_of("?#"));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The first size segment of the address.
std::optional<SizeSegment> firstSizeSegment(const std::string& url)
{
    for (auto slash = url.find('/'); slash != std::string::npos; slash = url.find('/', slash + 1)) {
        if (const auto segment = sizeSegmentAt(url, slash)) {
            return segment;
        }
    }
    return std::nullopt;
}

/// The address with the size segment replaced, when the result is still an address.
std::string replaced(const std::string& url, const SizeSegment& segment, long long width, long long height)
{
    // The segment's length includes "bb.", so it is written back here and the file extension
    // follows.
    std::string result = url.substr(0, segment.start) + "/" + std::to_string(width) + "x" + std::to_string(height) +
                         "bb." + url.substr(segment.start + segment.length);
    return isValidUrl(result) ? result : url;
}

} // namespace

std::optional<SizeSegment> sizeSegmentAt(std::string_view text, std::size_t start)
{
    // "/" digits "x" digits "bb.", scanned by hand: the store's addresses are outside data and a
    // backtracking matcher recurses per character.
    auto at = start;
    const auto digitsFrom = [&text](std::size_t from) {
        auto end = from;
        while (end < text.size() && isAsciiDigit(text[end])) {
            ++end;
        }
        return end;
    };
    if (at >= text.size() || text[at] != '/') {
        return std::nullopt;
    }
    const auto widthStart = at + 1;
    at = digitsFrom(widthStart);
    if (at == widthStart || at >= text.size() || text[at] != 'x') {
        return std::nullopt;
    }
    const auto heightStart = at + 1;
    at = digitsFrom(heightStart);
    // at can equal the text's length here; substr then gives an empty view, which fails the
    // comparison without throwing.
    if (at == heightStart || text.substr(at, 3) != "bb.") {
        return std::nullopt;
    }
    // For "/392x696bb." at start 0, widthStart is 1, heightStart 5 and at 8, so the length is 11.
    // Both views point into the caller's text and must not outlive it.
    return SizeSegment{start, at + 3 - start, text.substr(widthStart, heightStart - 1 - widthStart),
                       text.substr(heightStart, at - heightStart)};
}

std::optional<PixelSize> pixelSize(const std::string& url)
{
    const auto segment = lastPathSegment(url);
    std::size_t run = 0;
    while (run < segment.size() && (std::isdigit(static_cast<unsigned char>(segment[run])) || segment[run] == 'x')) {
        ++run;
    }
    const auto pieces = piecesAtX(segment.substr(0, run));
    // "392x696bb.png" stops at the "b" and gives two pieces; "392x696x2" gives three and is
    // refused.
    if (pieces.size() != 2) {
        return std::nullopt;
    }
    const auto width = positiveNumber(pieces[0]);
    const auto height = positiveNumber(pieces[1]);
    if (!width || !height) {
        return std::nullopt;
    }
    return PixelSize{*width, *height};
}

std::string artworkURL(const std::string& url, int longestSide)
{
    const auto segment = firstSizeSegment(url);
    if (!segment) {
        return url;
    }
    const auto size = pixelSize(url);
    if (!size) {
        return url;
    }
    const double longest = std::max(size->width, size->height);
    // Both sides are positive, so a longestSide of zero or less also ends here.
    if (static_cast<double>(longestSide) <= longest) {
        return url;
    }
    // For 392x696 and a longestSide of 1392 the scale is 2, which gives 784x1392. One factor for
    // both sides keeps the proportions, apart from rounding.
    const double scale = longestSide / longest;
    return replaced(url, *segment, std::llround(size->width * scale), std::llround(size->height * scale));
}

std::string resizedSquareArtwork(const std::string& url, int side)
{
    // A side of zero or less would ask the store for an image of no size.
    const auto segment = side > 0 ? firstSizeSegment(url) : std::nullopt;
    // The sides are compared as text, so "0100" and "100" do not count as square.
    if (!segment || segment->width != segment->height) {
        return url;
    }
    return replaced(url, *segment, side, side);
}

} // namespace korvane
