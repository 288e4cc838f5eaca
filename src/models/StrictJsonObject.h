#pragma once

#include "models/StrictJson.h"

#include <nlohmann/json.hpp>

namespace korvane {

/// A view of an nlohmann object with the StrictJson member readers, for readers written once for
/// every JSON parser of the system (see ITunesAppFields.h).
class StrictJsonObject
{
public:
    using Value = nlohmann::json;

    /// Throws DecodingError naming `what` when the value is not an object.
    StrictJsonObject(const nlohmann::json& value, std::string_view what)
        : m_json(StrictJson::object(value, what))
    {}

    std::optional<std::int64_t> int64(std::string_view key) const { return StrictJson::int64(m_json, key); }

    std::optional<int> int32(std::string_view key) const { return StrictJson::int32(m_json, key); }

    std::optional<double> number(std::string_view key) const { return StrictJson::number(m_json, key); }

    std::optional<bool> boolean(std::string_view key) const { return StrictJson::boolean(m_json, key); }

    std::optional<std::string> text(std::string_view key) const { return StrictJson::text(m_json, key); }

    std::optional<std::vector<std::string>> texts(std::string_view key) const { return StrictJson::texts(m_json, key); }

    std::optional<std::vector<int>> int32s(std::string_view key) const { return StrictJson::int32s(m_json, key); }

    /// Calls `each` with every element of the array under `key`; a missing or null member has none.
    template <typename Each>
    void forEachElement(std::string_view key, Each&& each) const
    {
        if (const nlohmann::json* list = StrictJson::optionalArray(m_json, key)) {
            for (const auto& element : *list) {
                each(element);
            }
        }
    }

private:
    const nlohmann::json& m_json;
};

} // namespace korvane
