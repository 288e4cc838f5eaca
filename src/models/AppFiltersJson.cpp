#include "models/AppFilters.h"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace korvane {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr const char* kInvalidKeyCount = "Invalid number of keys found, expected one.";

// Whole amounts are written without a fraction ("5", not "5.0"), as other readers of saved searches expect.
ordered_json number(double value)
{
    constexpr double kExactLimit = 9007199254740992.0; // 2^53
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kExactLimit) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

ordered_json caseObject(std::string_view name, ordered_json values = ordered_json::object())
{
    ordered_json object = ordered_json::object();
    object[std::string(name)] = std::move(values);
    return object;
}

ordered_json runsOnJson(const OSRequirement& runsOn)
{
    if (runsOn.kind() == OSRequirement::Kind::any) {
        return caseObject("any");
    }
    return caseObject("atMost", ordered_json{{"_0", runsOn.version()}});
}

ordered_json releasedJson(const ReleasedFilter& released)
{
    switch (released.kind()) {
    case ReleasedFilter::Kind::any:
        break;
    case ReleasedFilter::Kind::within:
        return caseObject("within", ordered_json{{"months", released.value()}});
    case ReleasedFilter::Kind::before:
        return caseObject("before", ordered_json{{"year", released.value()}});
    case ReleasedFilter::Kind::from:
        return caseObject("from", ordered_json{{"year", released.value()}});
    }
    return caseObject("any");
}

// Readers of one member each: they throw on anything they cannot read, and the caller keeps the
// neutral value for that member alone.

double readDouble(const json& value)
{
    if (!value.is_number()) {
        throw std::invalid_argument("expected a number");
    }
    return value.get<double>();
}

std::int64_t readInt64(const json& value)
{
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max()) {
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_float()) {
        const double whole = value.get<double>();
        if (std::trunc(whole) == whole && std::fabs(whole) < 9.2e18) {
            return static_cast<std::int64_t>(whole);
        }
    }
    throw std::invalid_argument("expected an integer");
}

int readInt(const json& value)
{
    const std::int64_t number = readInt64(value);
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        throw std::out_of_range("integer out of range");
    }
    return static_cast<int>(number);
}

template <typename E>
E readCase(const json& value, std::optional<E> (*fromRaw)(std::string_view))
{
    const auto found = fromRaw(value.get_ref<const std::string&>());
    if (!found) {
        throw std::invalid_argument("unknown raw value");
    }
    return *found;
}

// The one case key of an enum with carried values, and the object of its values.
template <std::size_t N>
std::pair<std::string, const json&> caseEntry(const json& value, const std::array<const char*, N>& cases)
{
    if (!value.is_object()) {
        throw std::invalid_argument("expected an object");
    }
    const json* found = nullptr;
    std::string name;
    for (const char* key : cases) {
        if (const auto it = value.find(key); it != value.end()) {
            if (found) {
                throw std::invalid_argument(kInvalidKeyCount);
            }
            found = &*it;
            name = key;
        }
    }
    if (!found) {
        throw std::invalid_argument(kInvalidKeyCount);
    }
    if (!found->is_object()) {
        throw std::invalid_argument("expected an object");
    }
    return {name, *found};
}

OSRequirement readRunsOn(const json& value)
{
    const auto [name, values] = caseEntry(value, std::array{"any", "atMost"});
    if (name == "any") {
        return {};
    }
    return OSRequirement::atMost(values.at("_0").get<std::string>());
}

ReleasedFilter readReleased(const json& value)
{
    const auto [name, values] = caseEntry(value, std::array{"any", "within", "before", "from"});
    if (name == "within") {
        return ReleasedFilter::within(readInt(values.at("months")));
    }
    if (name == "before") {
        return ReleasedFilter::before(readInt(values.at("year")));
    }
    if (name == "from") {
        return ReleasedFilter::from(readInt(values.at("year")));
    }
    return {};
}

template <typename T, typename Reader>
void readMember(const json& object, const char* key, T& field, Reader reader)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return;
    }
    try {
        field = reader(*it);
    } catch (const std::exception&) {
        // A member that does not read keeps its neutral value.
    }
}

} // namespace

ordered_json appFiltersJson(const AppFilters& filters)
{
    ordered_json object = ordered_json::object();
    object["price"] = rawValue(filters.price);
    if (filters.maxPrice) {
        object["maxPrice"] = number(*filters.maxPrice);
    }
    object["minRating"] = number(filters.minRating);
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
    return appFiltersJson(filters).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<AppFilters> appFiltersFromJson(const json& object)
{
    if (!object.is_object()) {
        return std::nullopt;
    }
    AppFilters filters;
    readMember(object, "price", filters.price, [](const json& v) { return readCase(v, &priceFilterFromRaw); });
    readMember(object, "maxPrice", filters.maxPrice, readDouble);
    readMember(object, "minRating", filters.minRating, readDouble);
    readMember(object, "minRatingCount", filters.minRatingCount, readInt64);
    readMember(object, "updatedWithin", filters.updatedWithin,
               [](const json& v) { return readCase(v, &updatedFilterFromRaw); });
    readMember(object, "maxSize", filters.maxSize, [](const json& v) { return readCase(v, &sizeFilterFromRaw); });
    readMember(object, "genre", filters.genre, [](const json& v) { return v.get<std::string>(); });
    readMember(object, "purchases", filters.purchases,
               [](const json& v) { return readCase(v, &purchaseFilterFromRaw); });
    readMember(object, "architecture", filters.architecture,
               [](const json& v) { return readCase(v, &architectureFilterFromRaw); });
    readMember(object, "runsOn", filters.runsOn, readRunsOn);
    readMember(object, "released", filters.released, readReleased);
    readMember(object, "hideOwned", filters.hideOwned, [](const json& v) { return v.get<bool>(); });
    return filters;
}

std::optional<AppFilters> decodeAppFilters(std::string_view text)
{
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return appFiltersFromJson(parsed);
}

} // namespace korvane
