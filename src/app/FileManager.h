#pragma once

#include <filesystem>

namespace korvane::FileManager {

/// Shows `path` selected in its folder through the desktop's file manager (the freedesktop
/// FileManager1 service); without that service, opens the folder that holds it. Main thread.
void reveal(const std::filesystem::path& path);

} // namespace korvane::FileManager
