#include "models/PriceSeed.h"

#include "models/SeedDocumentHead.h"
#include "models/StrictJson.h"

#include <charconv>

namespace korvane {

namespace {

PriceSeed::Point readPoint(const nlohmann::json& json)
{
    StrictJson::object(json, "p");
    return {StrictJson::string(json, "d"), StrictJson::price(json, "v")};
}

PriceSeed::Entry readEntry(const nlohmann::json& json)
{
    StrictJson::object(json, "apps");
    PriceSeed::Entry entry;
    entry.n = StrictJson::text(json, "n");
    entry.s = StrictJson::text(json, "s");
    entry.a = StrictJson::text(json, "a");
    entry.c = StrictJson::text(json, "c");
    entry.k = StrictJson::text(json, "k");
    const auto& points = StrictJson::array(json, "p");
    entry.p.reserve(points.size());
    for (const auto& point : points) {
        entry.p.push_back(readPoint(point));
    }
    return entry;
}

PriceSeed::StorefrontSeed readStorefront(const nlohmann::json& json)
{
    StrictJson::object(json, "storefronts");
    PriceSeed::StorefrontSeed storefront;
    storefront.country = StrictJson::storefrontCode(json, "country");
    const auto& apps = StrictJson::object(StrictJson::member(json, "apps"), "apps");
    for (const auto& [trackId, entry] : apps.items()) {
        storefront.apps.emplace(trackId, readEntry(entry));
    }
    return storefront;
}

} // namespace

PriceSeed PriceSeed::decode(std::string_view json)
{
    return decodeSeedDocument<PriceSeed>(json, readStorefront);
}

const PriceSeed::DayFormatter& PriceSeed::dayFormatter()
{
    static const DayFormatter formatter;
    return formatter;
}

std::optional<std::int64_t> PriceSeed::trackId(std::string_view memberName)
{
    if (memberName.starts_with('+')) {
        memberName.remove_prefix(1);
        if (memberName.starts_with('-')) {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const auto* end = memberName.data() + memberName.size();
    const auto [stop, error] = std::from_chars(memberName.data(), end, value);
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
    if (!p.empty()) {
        app.price = p.back().v;
    }
    app.currency = c;
    app.artworkUrl512 = a;
    return app;
}

} // namespace korvane
