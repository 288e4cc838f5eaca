/*
 * Holds the small helpers of a price seed: handing JSON to the streaming reader, parsing track ids
 * and making placeholder app records.
 */
#include "models/PriceSeed.h"

#include "models/PriceSeedReader.h"

#include <charconv>

namespace korvane {

PriceSeed PriceSeed::decode(std::string_view json, std::size_t storefrontsKept)
{
    return PriceSeedReader::read(json, storefrontsKept);
}

const PriceSeed::DayFormatter& PriceSeed::dayFormatter()
{
    static const DayFormatter formatter;
    return formatter;
}

std::optional<std::int64_t> PriceSeed::trackId(std::string_view memberName)
{
    // std::from_chars takes a "-" but not a "+", so the plus is removed here, and "+-5" is refused
    // before it could read as -5.
    if (memberName.starts_with('+')) {
        memberName.remove_prefix(1);
        if (memberName.starts_with('-')) {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const auto* end = memberName.data() + memberName.size();
    const auto [stop, error] = std::from_chars(memberName.data(), end, value);
    // Refuses an empty name, a number beyond 64 bits and trailing text: "12a" stops at the "a",
    // short of the end.
    if (memberName.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<ITunesApp> PriceSeed::Entry::asITunesApp(std::int64_t trackId) const
{
    if (!n || n->empty()) {
        return std::nullopt;
    }
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = *n;
    app.sellerName = s;
    app.artistName = s;
    app.kind = k;
    // Points run oldest first, so the last is the current price.
    if (!p.empty()) {
        app.price = p.back().v;
    }
    app.currency = c;
    app.artworkUrl512 = a;
    return app;
}

} // namespace korvane
