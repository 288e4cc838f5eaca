#pragma once

#include <string_view>

/// A look at a property list's bytes before the parser gets them. The parser recurses once per level
/// of nesting, copies an object shared by several containers once per reference, and stops the
/// program on a dictionary key that holds U+0000; a file from outside is refused for any of those.
namespace korvane::PlistShape {

/// The deepest nesting of arrays and dictionaries that is read.
inline constexpr int kMostDepth = 128;
/// The most objects (counting every reference to a shared one) that a binary list may expand to.
inline constexpr int kMostObjects = 200'000;

/// True when the parser can take the bytes safely: a binary list ("bplist") whose structure is sound,
/// within both bounds and without U+0000 in a key, or any other text whose tags nest within the depth.
bool isSafeToParse(std::string_view bytes);

} // namespace korvane::PlistShape
