#include "models/StrictJson.h"

#include "models/DecodingError.h"

#include <cmath>
#include <limits>

namespace korvane::StrictJson {

namespace {

const nlohmann::json* member(const nlohmann::json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

std::optional<int> toInt32(const nlohmann::json& value)
{
    const auto whole = wholeNumber(value);
    if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*whole);
}

template <typename T, typename Convert>
std::optional<std::vector<T>> array(const nlohmann::json& object, std::string_view key, Convert convert,
                                    std::string_view expected)
{
    const nlohmann::json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_array()) {
        fail(key, expected);
    }
    std::vector<T> out;
    out.reserve(value->size());
    for (const auto& element : *value) {
        auto converted = convert(element);
        if (!converted) {
            fail(key, expected);
        }
        out.push_back(std::move(*converted));
    }
    return out;
}

} // namespace

void fail(std::string_view key, std::string_view expected)
{
    throw DecodingError("\"" + std::string(key) + "\": expected " + std::string(expected));
}

void expectObject(const nlohmann::json& value, std::string_view what)
{
    if (!value.is_object()) {
        throw DecodingError(std::string(what) + ": expected an object");
    }
}

std::optional<std::int64_t> wholeNumber(const nlohmann::json& value)
{
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 is exact as a double; everything below it and at or above -2^63 fits.
        constexpr double kLimit = 9223372036854775808.0;
        if (!std::isfinite(d) || std::trunc(d) != d || d >= kLimit || d < -kLimit) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> int64(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    const auto whole = wholeNumber(*value);
    if (!whole) {
        fail(key, "a whole number");
    }
    return whole;
}

std::optional<int> int32(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    const auto converted = toInt32(*value);
    if (!converted) {
        fail(key, "a whole number");
    }
    return converted;
}

std::optional<double> number(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_number() || !std::isfinite(value->get<double>())) {
        fail(key, "a number");
    }
    return value->get<double>();
}

std::optional<bool> boolean(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        fail(key, "true or false");
    }
    return value->get<bool>();
}

std::optional<std::string> text(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(key, "a text");
    }
    return value->get<std::string>();
}

std::optional<std::vector<std::string>> texts(const nlohmann::json& object, std::string_view key)
{
    return array<std::string>(
        object, key,
        [](const nlohmann::json& element) {
            return element.is_string() ? std::optional<std::string>(element.get<std::string>()) : std::nullopt;
        },
        "an array of texts");
}

std::optional<std::vector<int>> int32s(const nlohmann::json& object, std::string_view key)
{
    return array<int>(object, key, toInt32, "an array of whole numbers");
}

} // namespace korvane::StrictJson
