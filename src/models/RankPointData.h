#pragma once

#include "models/Date.h"

#include <optional>
#include <string>

namespace korvane {

/// One recorded chart position of an app, as the detail page charts it.
struct RankPointData
{
    Date date;
    int position = 0;
    std::string chart;
    std::optional<std::string> genreName;

    bool operator==(const RankPointData&) const = default;
};

} // namespace korvane
