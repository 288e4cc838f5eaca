#pragma once

#include "models/Date.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// Member readers for strictly decoded documents. Each throws DocumentDecodingError, naming the key,
/// when a required member is missing or null, or any member has the wrong JSON type or is out of range.
/// Optional members may be missing or null; both read as absent.
namespace StrictJson {

/// Parses JSON text; malformed text (invalid UTF-8 included) throws.
nlohmann::json parse(std::string_view text);

const nlohmann::json& member(const nlohmann::json& object, std::string_view key);
const nlohmann::json* optionalMember(const nlohmann::json& object, std::string_view key);

/// The value itself must be an object.
const nlohmann::json& object(const nlohmann::json& value, std::string_view what);

std::string string(const nlohmann::json& object, std::string_view key);
std::optional<std::string> optionalString(const nlohmann::json& object, std::string_view key);

/// A whole number that fits a 64-bit integer; 3.0 counts, 3.5 does not.
std::int64_t integer(const nlohmann::json& object, std::string_view key);
std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, std::string_view key);

/// A finite number that is not negative.
double price(const nlohmann::json& object, std::string_view key);
std::optional<double> optionalPrice(const nlohmann::json& object, std::string_view key);

bool boolean(const nlohmann::json& object, std::string_view key);

const nlohmann::json& array(const nlohmann::json& object, std::string_view key);
/// An array, or nothing when the member is missing or null.
const nlohmann::json* optionalArray(const nlohmann::json& object, std::string_view key);

/// Two ASCII letters, kept as written.
std::string storefrontCode(const nlohmann::json& object, std::string_view key);

/// ISO 8601 internet date-time text in whole seconds.
Date date(const nlohmann::json& object, std::string_view key);

} // namespace StrictJson

} // namespace korvane
