#pragma once

#include <filesystem>

namespace korvane::AppPaths {

/// $XDG_DATA_HOME/Korvane, else ~/.local/share/Korvane: the database lives here.
std::filesystem::path dataDir();

/// $XDG_CONFIG_HOME/Korvane, else ~/.config/Korvane: the user-defaults file lives here.
std::filesystem::path configDir();

/// $XDG_CACHE_HOME/Korvane, else ~/.cache/Korvane.
std::filesystem::path cacheDir();

/// $XDG_RUNTIME_DIR, else the temporary folder: the single-instance lock lives here.
std::filesystem::path runtimeDir();

/// $TMPDIR (or $TMP, $TEMP, $TEMPDIR), else /tmp.
std::filesystem::path temporaryDir();

/// The database file "default.store" in the data folder.
std::filesystem::path storeFile();

} // namespace korvane::AppPaths
