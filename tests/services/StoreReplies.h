#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::test {

/// A search reply holding one minimal record per id, named "App <id>", in the given order.
inline std::string searchReply(const std::vector<std::int64_t>& ids)
{
    std::string results;
    for (const auto id : ids) {
        if (!results.empty()) {
            results += ',';
        }
        results += R"({"trackId":)" + std::to_string(id) + R"(,"trackName":"App )" + std::to_string(id) +
                   R"(","kind":"software"})";
    }
    return R"({"resultCount":)" + std::to_string(ids.size()) + R"(,"results":[)" + results + "]}";
}

inline std::vector<std::int64_t> idRange(std::int64_t first, std::int64_t count)
{
    std::vector<std::int64_t> ids;
    for (std::int64_t i = 0; i < count; ++i) {
        ids.push_back(first + i);
    }
    return ids;
}

} // namespace korvane::test
