#pragma once

#include "models/ITunesApp.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

/// The reply of the search-and-lookup service. Its records are decoded one by one: a record that
/// fails is dropped without a trace, while a reply of the wrong shape fails whole.
struct SearchResponse
{
    /// One element of "results" while it is decoded: the record, or nothing when it failed.
    struct FailableApp
    {
        std::optional<ITunesApp> value;

        static FailableApp decode(const nlohmann::json& element);
    };

    /// The count as the service sent it; it may differ from the number of decoded results.
    std::int64_t resultCount = 0;
    std::vector<ITunesApp> results;

    bool operator==(const SearchResponse&) const = default;
};

/// Throws DecodingError when the body is not JSON, not an object, or has a "resultCount" or
/// "results" of the wrong type. Leading white space (the service starts with blank lines) is fine.
/// Replies run to megabytes, so the body is read with simdjson; the text it refuses is read again
/// with nlohmann, which has the last word on what is JSON.
SearchResponse decodeSearchResponse(std::string_view body);
/// The same rules applied to a reply already parsed by nlohmann.
SearchResponse decodeSearchResponseJson(const nlohmann::json& reply);
/// The simdjson reading alone: nothing when simdjson refuses the text (numbers beyond 64 bits, too
/// deep, not JSON), which nlohmann may still take.
std::optional<SearchResponse> decodeSearchResponseSimd(std::string_view body);

} // namespace korvane
