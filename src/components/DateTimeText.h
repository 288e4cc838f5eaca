#pragma once

#include "models/Date.h"

#include <QString>

namespace korvane {

/// An abbreviated date with a short time in the user's locale and time zone, as the history views show
/// a recorded moment ("Mar 1, 2024, 2:05 PM" in US English).
QString abbreviatedDateTimeText(Date date);

} // namespace korvane
