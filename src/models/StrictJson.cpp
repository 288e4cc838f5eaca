#include "models/StrictJson.h"

#include "models/DecodingError.h"
#include "models/JsonTreeBuilder.h"
#include "models/Storefront.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unicode/utf8.h>

namespace korvane::StrictJson {

namespace {

// The offset of the first ill-formed UTF-8 sequence; none when the text is well-formed.
std::optional<std::size_t> firstIllFormedUtf8(std::string_view text)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        return 0;
    }
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        if (c < 0) {
            return static_cast<std::size_t>(start);
        }
    }
    return std::nullopt;
}

std::optional<int> toInt32(const nlohmann::json& value)
{
    return int32FromWholeNumber(wholeNumber(value));
}

template <typename T, typename Convert>
std::optional<std::vector<T>> arrayOf(const nlohmann::json& object, std::string_view key, Convert convert,
                                      std::string_view expected)
{
    const nlohmann::json* value = optionalMember(object, key);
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

std::optional<double> priceValue(const nlohmann::json* value, std::string_view key)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_number() || !std::isfinite(value->get<double>()) || value->get<double>() < 0) {
        fail(key, "a price that is a finite number, not negative");
    }
    return value->get<double>();
}

} // namespace

bool nestsTooDeep(std::string_view text)
{
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\') {
                ++at;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

nlohmann::json parse(std::string_view text)
{
    if (nestsTooDeep(text)) {
        throw DecodingError("JSON nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw DecodingError(std::string("malformed JSON: ") + error.what());
    }
}

nlohmann::json parseUniqueKeys(std::string_view text)
{
    if (nestsTooDeep(text)) {
        throw DecodingError("JSON nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    // The parser's own account of such bytes names its internals and no line.
    if (const auto at = firstIllFormedUtf8(text)) {
        const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(*at), '\n') + 1;
        throw DecodingError("the file is not UTF-8 text: line " + std::to_string(line) +
                            " holds bytes that are not UTF-8");
    }
    JsonTreeBuilder builder;
    nlohmann::json::sax_parse(text, &builder);
    return builder.take();
}

nlohmann::json parseOrDiscarded(std::string_view text)
{
    if (nestsTooDeep(text)) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return nlohmann::json::parse(text, nullptr, false);
}

void fail(std::string_view key, std::string_view expected)
{
    throw DecodingError("\"" + std::string(key) + "\": expected " + std::string(expected));
}

const nlohmann::json& object(const nlohmann::json& value, std::string_view what)
{
    if (!value.is_object()) {
        fail(what, kObject);
    }
    return value;
}

const nlohmann::json* optionalMember(const nlohmann::json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const nlohmann::json& member(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* found = optionalMember(object, key);
    if (found == nullptr) {
        fail(key, "a value");
    }
    return *found;
}

std::optional<std::int64_t> wholeNumber(const nlohmann::json& value)
{
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        return wholeNumberFromUnsigned(value.get<std::uint64_t>());
    }
    if (value.is_number_float()) {
        return wholeNumberFromDouble(value.get<double>());
    }
    return std::nullopt;
}

std::optional<std::int64_t> wholeNumberFromUnsigned(std::uint64_t value)
{
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> wholeNumberFromDouble(double value)
{
    // 2^63 is exact as a double; everything below it and at or above -2^63 fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(value) || std::trunc(value) != value || value >= kLimit || value < -kLimit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

std::optional<int> int32FromWholeNumber(std::optional<std::int64_t> value)
{
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<std::int64_t> int64(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    const auto whole = wholeNumber(*value);
    if (!whole) {
        fail(key, kWholeNumber);
    }
    return whole;
}

std::optional<int> int32(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    const auto converted = toInt32(*value);
    if (!converted) {
        fail(key, kWholeNumber);
    }
    return converted;
}

std::optional<double> number(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_number() || !std::isfinite(value->get<double>())) {
        fail(key, kNumber);
    }
    return value->get<double>();
}

std::optional<bool> boolean(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        fail(key, kBoolean);
    }
    return value->get<bool>();
}

std::optional<std::string> text(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(key, kText);
    }
    return value->get<std::string>();
}

std::optional<std::vector<std::string>> texts(const nlohmann::json& object, std::string_view key)
{
    return arrayOf<std::string>(
        object, key,
        [](const nlohmann::json& element) {
            return element.is_string() ? std::optional<std::string>(element.get<std::string>()) : std::nullopt;
        },
        kTexts);
}

std::optional<std::vector<int>> int32s(const nlohmann::json& object, std::string_view key)
{
    return arrayOf<int>(object, key, toInt32, kWholeNumbers);
}

std::string string(const nlohmann::json& object, std::string_view key)
{
    return required(text(object, key), key);
}

std::int64_t integer(const nlohmann::json& object, std::string_view key)
{
    return required(int64(object, key), key);
}

bool requiredBoolean(const nlohmann::json& object, std::string_view key)
{
    return required(boolean(object, key), key);
}

double price(const nlohmann::json& object, std::string_view key)
{
    return required(priceValue(optionalMember(object, key), key), key);
}

std::optional<double> optionalPrice(const nlohmann::json& object, std::string_view key)
{
    return priceValue(optionalMember(object, key), key);
}

const nlohmann::json& array(const nlohmann::json& object, std::string_view key)
{
    const auto& value = member(object, key);
    if (!value.is_array()) {
        fail(key, kArray);
    }
    return value;
}

const nlohmann::json* optionalArray(const nlohmann::json& object, std::string_view key)
{
    if (optionalMember(object, key) == nullptr) {
        return nullptr;
    }
    return &array(object, key);
}

std::string storefrontCode(const nlohmann::json& object, std::string_view key)
{
    auto code = checkedStorefrontCode(string(object, key));
    if (!code) {
        fail(key, "a storefront code of two letters");
    }
    return std::move(*code);
}

Date date(const nlohmann::json& object, std::string_view key)
{
    const auto parsed = parseIso8601(string(object, key));
    if (!parsed) {
        fail(key, "an ISO 8601 date-time in whole seconds");
    }
    return *parsed;
}

} // namespace korvane::StrictJson
