#pragma once

#include "models/PriceSeed.h"

#include <cstddef>
#include <string_view>

namespace korvane::PriceSeedReader {

/// Reads a price-history document in one streaming pass, so that a file of millions of points never
/// exists as a JSON tree. The entries of the first `storefrontsKept` storefront sections are kept; the
/// later sections are read and checked all the same and keep only their country. What the reader holds
/// is bounded: the document's size, the length of any one value, the apps and the points of one app.
/// Throws DecodingError.
PriceSeed read(std::string_view json, std::size_t storefrontsKept);

} // namespace korvane::PriceSeedReader
