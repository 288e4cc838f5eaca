#pragma once

namespace korvane {

/// The movement of one app between two rankings of a chart. Not persisted.
struct RankChange
{
    enum class Kind
    {
        up,
        down,
        /// The app was not in the earlier ranking (`new` is a C++ keyword).
        newEntry,
        same,
    };

    Kind kind = Kind::same;
    /// Places moved, for up and down.
    int places = 0;

    static RankChange up(int places) { return {Kind::up, places}; }

    static RankChange down(int places) { return {Kind::down, places}; }

    static RankChange newEntry() { return {Kind::newEntry, 0}; }

    static RankChange same() { return {Kind::same, 0}; }

    bool operator==(const RankChange&) const = default;
};

} // namespace korvane
