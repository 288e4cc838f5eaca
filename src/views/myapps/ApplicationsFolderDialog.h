#pragma once

#include "services/InstalledAppScanner.h"

#include <filesystem>
#include <optional>

namespace korvane {

/// The folder chooser of the installed-app scan: a sheet of the main window, on the main thread.
class ApplicationsFolderDialog
{
public:
    /// The chosen folder, or nothing when the user cancels.
    static std::optional<std::filesystem::path> choose(const InstalledAppScanner::FolderChoice& choice);
};

} // namespace korvane
