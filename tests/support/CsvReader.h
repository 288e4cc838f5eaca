#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane::test {

/// A CSV file read as common readers (a spreadsheet, Python's csv module) read it: fields split at
/// commas, rows at a line feed, a carriage return or both together outside double quotes; a quoted
/// field holds anything, its doubled quotes one quote. Written apart from the application's writer,
/// so that a row it splits shows.
std::vector<std::vector<std::string>> readCsv(std::string_view text);

} // namespace korvane::test
