#pragma once

#include <string>
#include <vector>

namespace korvane::CsvText {

/// The value as one CSV field: as it stands, or between double quotes with inner quotes doubled
/// when it holds a comma, a double quote, a line feed or a carriage return, which a reader takes for
/// the end of the row outside quotes.
std::string field(const std::string& value);

/// Fields already made with field(), joined with "," and no line end.
std::string line(const std::vector<std::string>& fields);

} // namespace korvane::CsvText
