#pragma once

#include "models/Date.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane::CLICommands {

/// The one JSON form of all command output: pretty-printed, keys sorted at every level, "/" written
/// as is, invalid UTF-8 replaced. Nothing when the value holds a number that is not finite.
std::optional<std::string> jsonText(const nlohmann::json& value);

/// A command's JSON answer; throws an internal `CLIError` when it holds a number JSON cannot express, so
/// that no script takes an empty answer for a successful one.
std::string jsonAnswer(const nlohmann::json& value);

/// A payload's JSON answer, as above.
template <class Payload>
std::string jsonOutput(const Payload& payload)
{
    return jsonAnswer(payload.toJson());
}

/// An instant as "2024-03-05T14:07:09Z".
std::string timestampText(Date date);

/// As above, or nothing when there is no instant.
std::optional<std::string> timestampText(const std::optional<Date>& date);

/// The calendar day of an instant in the user's time zone, as "yyyy-MM-dd".
std::string dayText(Date date);

/// Writes `key` only when the value is present: absent fields are left out, never null.
template <class T>
void setIfPresent(nlohmann::json& object, const char* key, const std::optional<T>& value)
{
    if (value) {
        object[key] = *value;
    }
}

/// A list of payloads as a JSON array, each through its `toJson()`.
template <class Item>
nlohmann::json jsonArray(const std::vector<Item>& items)
{
    auto array = nlohmann::json::array();
    for (const auto& item : items) {
        array.push_back(item.toJson());
    }
    return array;
}

} // namespace korvane::CLICommands
