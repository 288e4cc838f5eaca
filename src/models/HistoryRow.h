#pragma once

#include "models/Date.h"

#include <optional>
#include <string>

namespace korvane {

/// One recorded point of a history as the history table lists it; the caller formats the texts.
struct HistoryRow
{
    Date date;
    std::string value;
    /// The change against the point before, when there is one.
    std::optional<std::string> change;

    bool operator==(const HistoryRow&) const = default;
};

} // namespace korvane
