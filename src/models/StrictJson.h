#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::StrictJson {

// Readers of one member of a JSON object with exact types: a missing or null member gives
// nothing, a member of another type throws DecodingError naming the key. An integer must be a
// whole JSON number within range (4 and 4.0 read, 4.5 does not); a double must be finite.

std::optional<std::int64_t> int64(const nlohmann::json& object, std::string_view key);
std::optional<int> int32(const nlohmann::json& object, std::string_view key);
std::optional<double> number(const nlohmann::json& object, std::string_view key);
std::optional<bool> boolean(const nlohmann::json& object, std::string_view key);
std::optional<std::string> text(const nlohmann::json& object, std::string_view key);
std::optional<std::vector<std::string>> texts(const nlohmann::json& object, std::string_view key);
std::optional<std::vector<int>> int32s(const nlohmann::json& object, std::string_view key);

/// The value as an Int64 when it is a whole JSON number in range.
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value);

/// Throws unless the value is a JSON object.
void expectObject(const nlohmann::json& value, std::string_view what);

[[noreturn]] void fail(std::string_view key, std::string_view expected);

/// The value of a member that must be there and not null.
template <typename T>
T required(std::optional<T> value, std::string_view key)
{
    if (!value) {
        fail(key, "a value");
    }
    return std::move(*value);
}

} // namespace korvane::StrictJson
