/*
 * Reads typed members out of a parsed simdjson object under the rules StrictJson sets. The
 * constructor lists the members once, and the typed readers look a key up through member or array,
 * then convert the value. A missing or null member gives nothing, while a value of the wrong kind
 * ends in StrictJson::fail. The stored keys and elements point into the simdjson document, which
 * must therefore outlive this object and stay unchanged.
 */
#include "models/SimdJsonObject.h"

#include "models/StrictJson.h"

#include <cmath>

namespace korvane {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// An empty result means "not a whole number" here, which callers turn into a failure; they have
// already dealt with a missing member. The value_unsafe calls rely on the type checked by the
// switch.
std::optional<std::int64_t> wholeNumber(element value)
{
    switch (value.type()) {
    case element_type::INT64:
        return value.get_int64().value_unsafe();
    case element_type::UINT64:
        return StrictJson::wholeNumberFromUnsigned(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return StrictJson::wholeNumberFromDouble(value.get_double().value_unsafe());
    default:
        return std::nullopt;
    }
}

// Accepts integers as well as floating-point values, so 5 reads as 5.0. Integers beyond 2^53 may
// be rounded to the nearest double: 9007199254740993 becomes 9007199254740992.
std::optional<double> finiteNumber(element value)
{
    double number = 0;
    switch (value.type()) {
    case element_type::INT64:
        number = static_cast<double>(value.get_int64().value_unsafe());
        break;
    case element_type::UINT64:
        number = static_cast<double>(value.get_uint64().value_unsafe());
        break;
    case element_type::DOUBLE:
        number = value.get_double().value_unsafe();
        break;
    default:
        return std::nullopt;
    }
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

} // namespace

SimdJsonObject::SimdJsonObject(simdjson::dom::element value, std::string_view what)
{
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) {
        StrictJson::fail(what, StrictJson::kObject);
    }
    m_members.reserve(object.size());
    for (const auto field : object) {
        // Repeated keys are all kept, in document order, which the backward search in member
        // depends on.
        m_members.emplace_back(field.key, field.value);
    }
}

std::optional<simdjson::dom::element> SimdJsonObject::member(std::string_view key) const
{
    // Backwards, so that a repeated key reads its last value.
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
        if (it->first == key) {
            // The search ends at the last occurrence even when that is null: {"a":1,"a":null}
            // reads as missing, not as 1.
            return it->second.is_null() ? std::nullopt : std::optional<element>(it->second);
        }
    }
    return std::nullopt;
}

// Callers pass their own expected wording, so a failure describes the list they need, such as one
// of texts. An empty array is returned as an array, distinct from a missing one.
std::optional<simdjson::dom::array> SimdJsonObject::array(std::string_view key, std::string_view expected) const
{
    const auto value = member(key);
    if (!value) {
        return std::nullopt;
    }
    simdjson::dom::array list;
    if (value->get_array().get(list) != simdjson::SUCCESS) {
        StrictJson::fail(key, expected);
    }
    return list;
}

std::optional<std::int64_t> SimdJsonObject::int64(std::string_view key) const
{
    const auto value = member(key);
    if (!value) {
        return std::nullopt;
    }
    const auto whole = wholeNumber(*value);
    if (!whole) {
        StrictJson::fail(key, StrictJson::kWholeNumber);
    }
    return whole;
}

std::optional<int> SimdJsonObject::int32(std::string_view key) const
{
    const auto value = member(key);
    if (!value) {
        return std::nullopt;
    }
    // The optional from wholeNumber goes straight into the conversion, so the one check below
    // catches a value turned down by either step.
    const auto converted = StrictJson::int32FromWholeNumber(wholeNumber(*value));
    if (!converted) {
        StrictJson::fail(key, StrictJson::kWholeNumber);
    }
    return converted;
}

std::optional<double> SimdJsonObject::number(std::string_view key) const
{
    const auto value = member(key);
    if (!value) {
        return std::nullopt;
    }
    const auto converted = finiteNumber(*value);
    if (!converted) {
        StrictJson::fail(key, StrictJson::kNumber);
    }
    return converted;
}

std::optional<bool> SimdJsonObject::boolean(std::string_view key) const
{
    const auto value = member(key);
    if (!value) {
        return std::nullopt;
    }
    // No conversion takes place: the numbers 0 and 1 or the text "true" fail.
    bool flag = false;
    if (value->get_bool().get(flag) != simdjson::SUCCESS) {
        StrictJson::fail(key, StrictJson::kBoolean);
    }
    return flag;
}

std::optional<std::string> SimdJsonObject::text(std::string_view key) const
{
    const auto value = member(key);
    if (!value) {
        return std::nullopt;
    }
    std::string_view string;
    if (value->get_string().get(string) != simdjson::SUCCESS) {
        StrictJson::fail(key, StrictJson::kText);
    }
    // The copy lets the result outlive the simdjson document that the view points into.
    return std::string(string);
}

std::optional<std::vector<std::string>> SimdJsonObject::texts(std::string_view key) const
{
    const auto list = array(key, StrictJson::kTexts);
    if (!list) {
        return std::nullopt;
    }
    std::vector<std::string> out;
    out.reserve(list->size());
    for (const element item : *list) {
        std::string_view string;
        // Null is tolerated for the member but not for an item: ["a", null] fails as a whole, and
        // the error names the key, not the position.
        if (item.get_string().get(string) != simdjson::SUCCESS) {
            StrictJson::fail(key, StrictJson::kTexts);
        }
        out.emplace_back(string);
    }
    return out;
}

std::optional<std::vector<int>> SimdJsonObject::int32s(std::string_view key) const
{
    const auto list = array(key, StrictJson::kWholeNumbers);
    if (!list) {
        return std::nullopt;
    }
    std::vector<int> out;
    out.reserve(list->size());
    for (const element item : *list) {
        // One item that does not convert fails the whole list, so the result never has fewer
        // numbers than the array.
        const auto converted = StrictJson::int32FromWholeNumber(wholeNumber(item));
        if (!converted) {
            StrictJson::fail(key, StrictJson::kWholeNumbers);
        }
        out.push_back(*converted);
    }
    return out;
}

} // namespace korvane
