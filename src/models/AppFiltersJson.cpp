/*
 * Turns the search criteria into JSON and back. Writing goes through appFiltersJson, where plain
 * fields become raw values or numbers and the two criteria with carried values, runsOn and
 * released, become an object with a single case key. Reading starts from default criteria and
 * fills each field separately through readLeniently, so one bad member costs only itself. The
 * strict helpers below throw or return nothing, and readLeniently turns both outcomes into the
 * neutral value. Key names and case names must stay the same on both sides, or saved searches lose
 * those fields.
 */
#include "models/AppFilters.h"
#include "models/DecodingError.h"
#include "models/StrictJson.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

constexpr const char* kInvalidKeyCount = "Invalid number of keys found, expected one.";

// Whole amounts are written as integers ("5", not "5.0"), the form saved searches keep.
nlohmann::ordered_json jsonNumber(double value)
{
    // Up to this magnitude a double holds every whole number exactly, and the cast to int64 stays
    // in range. Beyond it the value is written as a double.
    constexpr double kExactLimit = 9007199254740992.0; // 2^53
    // 5.0 passes and is written as 5, while 4.5 fails the trunc test and stays a fraction. NaN and
    // infinity also stay doubles, which the library writes as null.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kExactLimit) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

// Wraps the carried values under the case name. Without values the inner object is empty, giving
// {"any":{}}, and caseEntry insists on that inner object when reading.
nlohmann::ordered_json caseObject(std::string_view name,
                                  nlohmann::ordered_json values = nlohmann::ordered_json::object())
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object[std::string(name)] = std::move(values);
    return object;
}

nlohmann::ordered_json runsOnJson(const OSRequirement& runsOn)
{
    if (runsOn.kind() == OSRequirement::Kind::any) {
        return caseObject("any");
    }
    // The inner braces matter: a list made of pairs that begin with a string becomes a JSON
    // object, here {"_0": version}, rather than an array.
    return caseObject("atMost", nlohmann::ordered_json{{"_0", runsOn.version()}});
}

nlohmann::ordered_json releasedJson(const ReleasedFilter& released)
{
    switch (released.kind()) {
    case ReleasedFilter::Kind::any:
        break;
    case ReleasedFilter::Kind::within:
        // A value of 6 months is written as {"within":{"months":6}}.
        return caseObject("within", nlohmann::ordered_json{{"months", released.value()}});
    case ReleasedFilter::Kind::before:
        return caseObject("before", nlohmann::ordered_json{{"year", released.value()}});
    case ReleasedFilter::Kind::from:
        return caseObject("from", nlohmann::ordered_json{{"year", released.value()}});
    }
    return caseObject("any");
}

// The case named by a stored raw value; an unknown text reads as nothing.
template <typename E>
std::optional<E> caseOf(const std::optional<std::string>& raw, std::optional<E> (*fromRaw)(std::string_view))
{
    return raw ? fromRaw(*raw) : std::nullopt;
}

// The one case key of an enum with carried values, and the object of its values.
template <std::size_t N>
std::pair<std::string, const nlohmann::json&> caseEntry(const nlohmann::json& value,
                                                        const std::array<const char*, N>& cases)
{
    // Looks up only the listed names, so unknown extra keys are ignored, but exactly one listed
    // name must be there: {"any":{},"within":{"months":6}} throws, and so does {}. The returned
    // reference points into value, which must outlive the result.
    StrictJson::object(value, "case");
    const nlohmann::json* found = nullptr;
    std::string name;
    for (const char* key : cases) {
        if (const auto it = value.find(key); it != value.end()) {
            if (found) {
                throw DecodingError(kInvalidKeyCount);
            }
            found = &*it;
            name = key;
        }
    }
    if (!found) {
        throw DecodingError(kInvalidKeyCount);
    }
    StrictJson::object(*found, name);
    return {name, *found};
}

std::optional<OSRequirement> readRunsOn(const nlohmann::json& object)
{
    const auto it = object.find("runsOn");
    // A missing or null member is no error; the empty result leaves the field at its neutral
    // value.
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    const auto [name, values] = caseEntry(*it, std::array{"any", "atMost"});
    if (name == "any") {
        return OSRequirement();
    }
    // A missing "_0" is an error rather than a default, so a damaged atMost does not turn into
    // some other limit; readLeniently then drops the whole member.
    return OSRequirement::atMost(StrictJson::required(StrictJson::text(values, "_0"), "_0"));
}

std::optional<ReleasedFilter> readReleased(const nlohmann::json& object)
{
    const auto it = object.find("released");
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    const auto [name, values] = caseEntry(*it, std::array{"any", "within", "before", "from"});
    if (name == "within") {
        return ReleasedFilter::within(StrictJson::required(StrictJson::int32(values, "months"), "months"));
    }
    if (name == "before") {
        return ReleasedFilter::before(StrictJson::required(StrictJson::int32(values, "year"), "year"));
    }
    if (name == "from") {
        return ReleasedFilter::from(StrictJson::required(StrictJson::int32(values, "year"), "year"));
    }
    // caseEntry admits only the four listed names, so "any" is what remains.
    return ReleasedFilter();
}

// One member on its own: when it does not read, the field keeps its neutral value.
template <typename T, typename Read>
void readLeniently(T& field, Read read)
{
    try {
        if (auto value = read()) {
            // Assigned only after read() has finished, so a read that throws halfway leaves the
            // field untouched.
            field = std::move(*value);
        }
    } catch (const std::exception&) {
    }
}

} // namespace

nlohmann::ordered_json appFiltersJson(const AppFilters& filters)
{
    // ordered_json keeps insertion order where plain json sorts its keys, so the order of the
    // assignments below is the order in the output.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["price"] = rawValue(filters.price);
    if (filters.maxPrice) {
        object["maxPrice"] = jsonNumber(*filters.maxPrice);
    }
    object["minRating"] = jsonNumber(filters.minRating);
    object["minRatingCount"] = filters.minRatingCount;
    object["updatedWithin"] = rawValue(filters.updatedWithin);
    object["maxSize"] = rawValue(filters.maxSize);
    if (filters.genre) {
        object["genre"] = *filters.genre;
    }
    object["purchases"] = rawValue(filters.purchases);
    object["runsOn"] = runsOnJson(filters.runsOn);
    object["architecture"] = rawValue(filters.architecture);
    object["released"] = releasedJson(filters.released);
    object["hideOwned"] = filters.hideOwned;
    return object;
}

std::string encodeAppFilters(const AppFilters& filters)
{
    // Indent -1 keeps the text on one line. The replace handler puts U+FFFD in place of invalid
    // UTF-8, for instance in a genre, where the default handler would throw.
    return appFiltersJson(filters).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<AppFilters> appFiltersFromJson(const nlohmann::json& object)
{
    // Only a value that is no object gives nothing. An empty object gives the default criteria.
    if (!object.is_object()) {
        return std::nullopt;
    }
    using namespace StrictJson;
    AppFilters filters;
    // The calls are independent of each other: with {"price":3,"minRating":4} the price stays any
    // and the minimum rating still becomes 4.
    readLeniently(filters.price, [&] { return caseOf(text(object, "price"), &priceFilterFromRaw); });
    readLeniently(filters.maxPrice, [&] { return number(object, "maxPrice"); });
    readLeniently(filters.minRating, [&] { return number(object, "minRating"); });
    readLeniently(filters.minRatingCount, [&] { return int64(object, "minRatingCount"); });
    readLeniently(filters.updatedWithin, [&] { return caseOf(text(object, "updatedWithin"), &updatedFilterFromRaw); });
    readLeniently(filters.maxSize, [&] { return caseOf(text(object, "maxSize"), &sizeFilterFromRaw); });
    readLeniently(filters.genre, [&] { return text(object, "genre"); });
    readLeniently(filters.purchases, [&] { return caseOf(text(object, "purchases"), &purchaseFilterFromRaw); });
    readLeniently(filters.architecture,
                  [&] { return caseOf(text(object, "architecture"), &architectureFilterFromRaw); });
    readLeniently(filters.runsOn, [&] { return readRunsOn(object); });
    readLeniently(filters.released, [&] { return readReleased(object); });
    readLeniently(filters.hideOwned, [&] { return boolean(object, "hideOwned"); });
    return filters;
}

std::optional<AppFilters> decodeAppFilters(std::string_view text)
{
    // Malformed text comes back as a discarded value instead of an exception, so callers only have
    // to check for an empty result.
    const nlohmann::json parsed = StrictJson::parseOrDiscarded(text);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return appFiltersFromJson(parsed);
}

} // namespace korvane
