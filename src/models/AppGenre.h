#pragma once

#include <string>
#include <vector>

namespace korvane {

/// One store category, as the top charts and their category menu know it.
struct AppGenre
{
    int id = 0;
    std::string name;

    bool operator==(const AppGenre&) const = default;

    /// The 25 categories of the charts, alphabetical by name.
    static const std::vector<AppGenre>& all();
};

} // namespace korvane
