#pragma once

#include <string>
#include <string_view>

namespace korvane::FileNames {

/// A file name offered to the user that was built from store or imported data: without "/", NUL
/// and other control characters, so that it names one file inside the folder the user picks. Gives
/// `fallback` when nothing is left, or when only dots are ("." and ".." name folders).
std::string safe(std::string_view name, std::string_view fallback);

} // namespace korvane::FileNames
