#pragma once

#include "models/StrictJson.h"

#include <cstdint>
#include <optional>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

/// A view of a simdjson object with the StrictJson member readers and their exact rules, so that the
/// readers written once for every parser (see ITunesAppFields.h) run on the store's large replies.
/// Of a key written twice the last counts, as in the nlohmann values the rest of the system reads.
class SimdJsonObject
{
public:
    using Value = simdjson::dom::element;

    /// Throws DecodingError naming `what` when the value is not an object.
    SimdJsonObject(simdjson::dom::element value, std::string_view what);

    std::optional<std::int64_t> int64(std::string_view key) const;
    std::optional<int> int32(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;
    std::optional<std::vector<std::string>> texts(std::string_view key) const;
    std::optional<std::vector<int>> int32s(std::string_view key) const;

    /// Calls `each` with every element of the array under `key`; a missing or null member has none.
    template <typename Each>
    void forEachElement(std::string_view key, Each&& each) const
    {
        if (const auto list = array(key, StrictJson::kArray)) {
            for (simdjson::dom::element element : *list) {
                each(element);
            }
        }
    }

private:
    /// The member, or nothing when it is missing or null.
    std::optional<simdjson::dom::element> member(std::string_view key) const;
    std::optional<simdjson::dom::array> array(std::string_view key, std::string_view expected) const;

    std::vector<std::pair<std::string_view, simdjson::dom::element>> m_members;
};

} // namespace korvane
