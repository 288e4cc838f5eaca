#pragma once

#include <filesystem>
#include <string_view>

namespace korvane {

/// Keeps the private copies of the user's database from outliving the run that made them: a copy in
/// the making or in use goes when SIGINT or SIGTERM end the process, and a copy whose process is gone
/// otherwise (killed outright, a crash) goes on a later run. Each copy's folder names its owner's
/// process id in its owner file.
class CLIScratchCleanup
{
public:
    /// How every scratch folder's name starts; a random id follows.
    static constexpr std::string_view kFolderPrefix = "korvane-cli-";

    /// The file in a scratch folder that holds the owning process id, in decimal.
    static constexpr std::string_view kOwnerFile = "owner.pid";

    /// Writes the owner file into the new folder and removes the folder if SIGINT or SIGTERM arrive
    /// before `disarm`. A signal the process ignores stays ignored. One folder at a time: arming again
    /// takes over from the folder armed before.
    static void arm(const std::filesystem::path& folder);

    /// Gives the signals back their earlier handling; the folder is the caller's to remove.
    static void disarm();

    /// Removes the armed folder's files and the folder itself. Async-signal-safe: the signal handler
    /// calls it before the signal ends the process as it would have without the handler.
    static void removeArmed() noexcept;

    /// Removes the scratch folders in `tempFolder` owned by this user whose owner file names a process
    /// that no longer exists. Folders without a readable owner file are left alone: their run may be
    /// about to write it.
    static void removeAbandoned(const std::filesystem::path& tempFolder);
};

} // namespace korvane
