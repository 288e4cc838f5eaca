#include "models/StrictJson.h"

#include "models/DocumentDecodingError.h"

#include <cmath>

namespace korvane::StrictJson {

namespace {

[[noreturn]] void refuse(std::string_view key, std::string_view problem)
{
    throw DocumentDecodingError("\"" + std::string(key) + "\": " + std::string(problem));
}

std::int64_t wholeNumber(const nlohmann::json& value, std::string_view key)
{
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT64_MAX)) {
            return static_cast<std::int64_t>(number);
        }
    } else if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 is the first double beyond the signed 64-bit range.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
            number < 9223372036854775808.0) {
            return static_cast<std::int64_t>(number);
        }
    } else {
        refuse(key, "expected an integer");
    }
    refuse(key, "integer out of range");
}

double priceValue(const nlohmann::json& value, std::string_view key)
{
    if (!value.is_number()) {
        refuse(key, "expected a number");
    }
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < 0) {
        refuse(key, "price out of range");
    }
    return number;
}

} // namespace

nlohmann::json parse(std::string_view text)
{
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw DocumentDecodingError(std::string("malformed JSON: ") + error.what());
    }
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
    const auto* found = optionalMember(object, key);
    if (found == nullptr) {
        refuse(key, "missing");
    }
    return *found;
}

const nlohmann::json& object(const nlohmann::json& value, std::string_view what)
{
    if (!value.is_object()) {
        refuse(what, "expected an object");
    }
    return value;
}

std::string string(const nlohmann::json& object, std::string_view key)
{
    const auto& value = member(object, key);
    if (!value.is_string()) {
        refuse(key, "expected a string");
    }
    return value.get<std::string>();
}

std::optional<std::string> optionalString(const nlohmann::json& object, std::string_view key)
{
    if (optionalMember(object, key) == nullptr) {
        return std::nullopt;
    }
    return string(object, key);
}

std::int64_t integer(const nlohmann::json& object, std::string_view key)
{
    return wholeNumber(member(object, key), key);
}

std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, std::string_view key)
{
    const auto* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return wholeNumber(*value, key);
}

double price(const nlohmann::json& object, std::string_view key)
{
    return priceValue(member(object, key), key);
}

std::optional<double> optionalPrice(const nlohmann::json& object, std::string_view key)
{
    const auto* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return priceValue(*value, key);
}

bool boolean(const nlohmann::json& object, std::string_view key)
{
    const auto& value = member(object, key);
    if (!value.is_boolean()) {
        refuse(key, "expected true or false");
    }
    return value.get<bool>();
}

const nlohmann::json& array(const nlohmann::json& object, std::string_view key)
{
    const auto& value = member(object, key);
    if (!value.is_array()) {
        refuse(key, "expected an array");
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
    auto code = string(object, key);
    const auto isLetter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    if (code.size() != 2 || !isLetter(code[0]) || !isLetter(code[1])) {
        refuse(key, "not a storefront code");
    }
    return code;
}

Date date(const nlohmann::json& object, std::string_view key)
{
    const auto parsed = parseIso8601(string(object, key));
    if (!parsed) {
        refuse(key, "not an ISO 8601 date-time in whole seconds");
    }
    return *parsed;
}

} // namespace korvane::StrictJson
