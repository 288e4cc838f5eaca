#pragma once

#include <cstdint>
#include <string>

namespace korvane {

/// Names a developer's page: the store's developer id and the name the page is titled with.
struct DeveloperRef
{
    std::int64_t artistId = 0;
    std::string name;

    bool operator==(const DeveloperRef&) const = default;
};

} // namespace korvane
