#pragma once

#include "models/Date.h"

#include <QString>

namespace korvane {

/// How many calendar days of the user's time zone lie between `date` and `reference`: "today" for the
/// same day or a later one, "yesterday", else "3 days ago" (never weeks or months).
QString relativeDayText(Date date, Date reference);

} // namespace korvane
