#pragma once

#include "models/Date.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Member readers with exact types, shared by every strictly decoded record and document. They throw
/// DecodingError naming the key. A missing or null member reads as absent in the optional readers and
/// fails in the required ones. An integer must be a whole JSON number in range (4 and 4.0 read, 4.5
/// does not); a double must be finite.
namespace korvane::StrictJson {

/// The deepest nesting of arrays and objects a document may have. Replies of the store stay within a few
/// dozen levels; copying, comparing or writing a parsed value recurses once per level, so a document
/// nested deeper is refused where it is parsed, before any reader holds it.
inline constexpr std::size_t kMaxNesting = 512;

/// Whether arrays and objects in the text nest deeper than kMaxNesting; text inside strings does not count.
bool nestsTooDeep(std::string_view text);

/// Parses JSON text; malformed text (invalid UTF-8 included) and text nested deeper than kMaxNesting throw.
nlohmann::json parse(std::string_view text);

/// The same reading for documents in which a repeated key could only be a fault: an object that names
/// a key twice throws (the parser would keep the last one without a word).
nlohmann::json parseUniqueKeys(std::string_view text);

/// The same reading for readers that take an unreadable document as absent: a discarded value instead of
/// a throw.
nlohmann::json parseOrDiscarded(std::string_view text);

[[noreturn]] void fail(std::string_view key, std::string_view expected);

/// The value itself must be an object.
const nlohmann::json& object(const nlohmann::json& value, std::string_view what);

/// The member, or nothing when it is missing or null.
const nlohmann::json* optionalMember(const nlohmann::json& object, std::string_view key);
const nlohmann::json& member(const nlohmann::json& object, std::string_view key);

/// What a reader expected, as its failure names it; every JSON reader of the system uses the same words.
inline constexpr std::string_view kObject = "an object";
inline constexpr std::string_view kWholeNumber = "a whole number";
inline constexpr std::string_view kNumber = "a number";
inline constexpr std::string_view kBoolean = "true or false";
inline constexpr std::string_view kText = "a text";
inline constexpr std::string_view kTexts = "an array of texts";
inline constexpr std::string_view kWholeNumbers = "an array of whole numbers";
inline constexpr std::string_view kArray = "an array";

/// The value as an Int64 when it is a whole JSON number in range.
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value);
/// The same rule for numbers a parser kept as unsigned or as double.
std::optional<std::int64_t> wholeNumberFromUnsigned(std::uint64_t value);
std::optional<std::int64_t> wholeNumberFromDouble(double value);
std::optional<int> int32FromWholeNumber(std::optional<std::int64_t> value);

std::optional<std::int64_t> int64(const nlohmann::json& object, std::string_view key);
std::optional<int> int32(const nlohmann::json& object, std::string_view key);
std::optional<double> number(const nlohmann::json& object, std::string_view key);
std::optional<bool> boolean(const nlohmann::json& object, std::string_view key);
std::optional<std::string> text(const nlohmann::json& object, std::string_view key);
std::optional<std::vector<std::string>> texts(const nlohmann::json& object, std::string_view key);
std::optional<std::vector<int>> int32s(const nlohmann::json& object, std::string_view key);

/// The value of a member that must be there and not null.
template <typename T>
T required(std::optional<T> value, std::string_view key)
{
    if (!value) {
        fail(key, "a value");
    }
    return std::move(*value);
}

std::string string(const nlohmann::json& object, std::string_view key);
std::int64_t integer(const nlohmann::json& object, std::string_view key);
bool requiredBoolean(const nlohmann::json& object, std::string_view key);

/// A finite number that is not negative.
double price(const nlohmann::json& object, std::string_view key);
std::optional<double> optionalPrice(const nlohmann::json& object, std::string_view key);

const nlohmann::json& array(const nlohmann::json& object, std::string_view key);
/// An array, or nothing when the member is missing or null.
const nlohmann::json* optionalArray(const nlohmann::json& object, std::string_view key);

/// Two ASCII letters, read in lower case: the store and the library write codes that way.
std::string storefrontCode(const nlohmann::json& object, std::string_view key);

/// ISO 8601 internet date-time text in whole seconds.
Date date(const nlohmann::json& object, std::string_view key);

} // namespace korvane::StrictJson
