#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

/// Characters as a reader sees them (grapheme clusters) in a UTF-8 text: "é" written as e plus an
/// accent, a flag or "—" each count one.
std::size_t graphemeCount(std::string_view utf8);

/// The first `count` grapheme clusters of a UTF-8 text (the whole text when it has fewer).
std::string graphemePrefix(std::string_view utf8, std::size_t count);

/// The longest start of a UTF-8 text that ends between two grapheme clusters and holds at most
/// `maxBytes` bytes.
std::string_view graphemePrefixWithin(std::string_view utf8, std::size_t maxBytes);

} // namespace korvane
