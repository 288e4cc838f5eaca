#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>

/// The names and writes of saved screenshots. Store data names the files, so a name never carries
/// a path: it loses "/", ":" and control characters, keeps only a short alphanumeric extension,
/// and a file is always created inside the folder it was meant for.
namespace korvane::ScreenshotFiles {

/// "<app> — Screenshot <n>.<ext>" for the screenshot at 0-based `index` of `count`, fetched from
/// `url`: numbers are padded to two digits from ten screenshots on; the extension is the address's
/// own when it is a short alphanumeric one, else "png".
QString suggestedFileName(const QString& appName, int index, int count, const std::string& url);

/// The file name cleaned of what could make it a path or hide in it: "/" and ":" become "-",
/// control characters (NUL included) go, white space is trimmed from both ends.
QString cleanName(const QString& name);

/// Where a file of that name goes in the folder without replacing one: the name itself when free,
/// else "<base> 2.<ext>" … "<base> 99.<ext>". Nothing when all of them are taken.
std::optional<std::filesystem::path> uniqueDestination(const std::filesystem::path& folder, const QString& fileName);

/// Writes the bytes as a new file under a free name in the folder (never replacing a file, even one
/// that appears meanwhile), whole or not at all; the path written, or the system's reason.
struct Written
{
    std::optional<std::filesystem::path> path;
    QString error;
};

Written writeNew(const std::filesystem::path& folder, const QString& fileName, const QByteArray& bytes);

/// Writes the bytes to the path the user chose in the save dialog, replacing what is there only
/// once the new file is complete; the system's reason when it is not, or nothing.
std::optional<QString> writeChosen(const QString& path, const QByteArray& bytes);

} // namespace korvane::ScreenshotFiles
