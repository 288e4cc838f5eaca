#pragma once

#include "models/Date.h"

#include <QString>

namespace korvane {

/// Whole calendar days from `from`'s day to `to`'s day in the user's time zone: "today" for 0 or
/// less, "yesterday" for 1, else "n days ago".
QString relativeDayText(Date from, Date to = Date::now());

} // namespace korvane
