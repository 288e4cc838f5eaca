#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace korvane::AppPaths {

/// $XDG_DATA_HOME/Korvane, else ~/.local/share/Korvane: the database lives here.
std::filesystem::path dataDir();

/// $XDG_CONFIG_HOME, else ~/.config: the folder of the desktop's configuration (the autostart entries).
std::filesystem::path configHome();

/// $XDG_CONFIG_HOME/Korvane, else ~/.config/Korvane: the user-defaults file lives here.
std::filesystem::path configDir();

/// $XDG_CACHE_HOME/Korvane, else ~/.cache/Korvane.
std::filesystem::path cacheDir();

/// $XDG_RUNTIME_DIR: the user's own folder for files that live while the session does. Nothing when it
/// is unset, empty or relative; a relative XDG_* value counts as unset in every folder here.
std::optional<std::filesystem::path> userRuntimeDir();

/// A file of the running program (the single-instance lock and socket): `name` in the user's runtime
/// folder, else in the folder "korvane-<user id>" of the temporary folder, which other users share: made
/// with mode 700, and used only while it is the user's own; when another user holds that name, in the
/// folder "runtime" of the cache folder. Makes the folder it names.
std::filesystem::path runtimeFile(const std::string& name);

/// Makes `folder` and each missing folder above it with mode 700, open to the user alone as the XDG
/// base-directory rules ask; a folder that exists keeps the mode the user gave it. The system's error
/// when one cannot be made, or when `folder` names something that is not a folder.
std::error_code createPrivateFolders(const std::filesystem::path& folder);

/// $TMPDIR (or $TMP, $TEMP, $TEMPDIR), else /tmp.
std::filesystem::path temporaryDir();

/// The database file "default.store" in the data folder.
std::filesystem::path storeFile();

} // namespace korvane::AppPaths
