#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::FileNames {

/// The longest file name of the usual file systems, in UTF-8 bytes.
constexpr std::size_t kLongestFileName = 255;

/// A name built from store or imported data without "/", NUL and other control characters, so that it
/// names one file inside the folder the user picks, and without a leading "-", which a command would
/// read as an option. Empty when nothing is left, or when only dots are ("." and ".." name folders).
std::string cleaned(std::string_view name);

/// `stem` and then `ending` (an extension with its dot, or any ending of Korvane's own), cut to
/// `kLongestFileName` bytes between two characters of the stem as the reader sees them, "…" marking
/// the cut; a shorter one unchanged.
std::string fittedBefore(std::string_view stem, std::string_view ending);

/// A whole file name cut as `fittedBefore` does, its extension (up to 16 bytes after the last dot) kept.
std::string fitted(std::string_view name);

/// A file name offered to the user: `name` `cleaned`, or `fallback` when nothing is left of it, then
/// `ending`, the whole `fittedBefore` the ending.
std::string safe(std::string_view name, std::string_view fallback, std::string_view ending = {});

} // namespace korvane::FileNames
