#pragma once

#include <QString>
#include <filesystem>
#include <functional>

namespace korvane::FileManager {

/// Called with the reason when nothing could show the path.
using RevealFailed = std::function<void(const QString& reason)>;

/// Shows `path` selected in its folder through the desktop's file manager (the freedesktop
/// FileManager1 service); without that service, opens the folder that holds it. When neither
/// answers, `failed` gets why. Main thread.
void reveal(const std::filesystem::path& path, RevealFailed failed = {});

} // namespace korvane::FileManager
