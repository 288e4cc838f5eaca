#include "services/ArtworkAddress.h"

#include "models/Url.h"

#include <charconv>
#include <cmath>
#include <regex>
#include <vector>

namespace korvane {

namespace {

const std::regex& sizeSegment()
{
    static const std::regex pattern(R"(/(\d+)x(\d+)bb\.)");
    return pattern;
}

std::vector<std::string> piecesAtX(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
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
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::string lastPathSegment(const std::string& url)
{
    const auto parsed = Url::parse(url);
    std::string path = parsed ? parsed->rest : url;
    path = path.substr(0, path.find_first_of("?#"));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The address with the matched size segment replaced, when the result is still an address.
std::string replaced(const std::string& url, const std::smatch& match, long long width, long long height)
{
    const auto start = static_cast<std::size_t>(match.position(0));
    std::string result = url.substr(0, start) + "/" + std::to_string(width) + "x" + std::to_string(height) + "bb." +
                         url.substr(start + static_cast<std::size_t>(match.length(0)));
    return isValidUrl(result) ? result : url;
}

} // namespace

std::optional<PixelSize> pixelSize(const std::string& url)
{
    const auto segment = lastPathSegment(url);
    std::size_t run = 0;
    while (run < segment.size() && (std::isdigit(static_cast<unsigned char>(segment[run])) || segment[run] == 'x')) {
        ++run;
    }
    const auto pieces = piecesAtX(segment.substr(0, run));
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
    std::smatch match;
    if (!std::regex_search(url, match, sizeSegment())) {
        return url;
    }
    const auto size = pixelSize(url);
    if (!size) {
        return url;
    }
    const double longest = std::max(size->width, size->height);
    if (static_cast<double>(longestSide) <= longest) {
        return url;
    }
    const double scale = longestSide / longest;
    return replaced(url, match, std::llround(size->width * scale), std::llround(size->height * scale));
}

std::string resizedSquareArtwork(const std::string& url, int side)
{
    std::smatch match;
    // A side of zero or less would ask the store for an image of no size.
    if (side <= 0 || !std::regex_search(url, match, sizeSegment())) {
        return url;
    }
    const std::string text = match.str(0);
    const auto pieces = piecesAtX(text.substr(1, text.size() - 4));
    if (pieces.size() != 2 || pieces[0] != pieces[1]) {
        return url;
    }
    return replaced(url, match, side, side);
}

} // namespace korvane
