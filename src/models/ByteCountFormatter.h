#pragma once

#include <cstdint>
#include <string>

namespace korvane {

/// A byte count in decimal units in the file style: "Zero KB", "512 bytes", "12 KB", "1.5 MB", "2.25 GB".
std::string fileByteCountText(std::int64_t bytes);

} // namespace korvane
