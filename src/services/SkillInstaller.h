#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

/// The agent skill (Markdown that teaches a coding agent to use `korvane`) and the shell line that
/// links the executable into /usr/local/bin.
namespace SkillInstaller {

/// The installer's only error; `what()` is the text for the user.
class Failure : public std::runtime_error
{
public:
    enum class Kind
    {
        missingResource,
        write
    };

    /// "The app is missing its copy of korvane-skill.md."
    static Failure missingResource(const std::string& fileName);
    /// The file system's own description.
    static Failure write(const std::string& description);

    Kind kind() const { return m_kind; }

private:
    Failure(Kind kind, const std::string& description);

    Kind m_kind;
};

/// A resource's text by its name ("korvane-skill"), or nothing when the application lacks it.
using ResourceLookup = std::function<std::optional<std::string_view>(const std::string& name)>;

/// The two skill texts compiled into the application.
std::optional<std::string_view> embeddedResource(const std::string& name);

/// Writes "korvane/SKILL.md" and "korvane/references/output-contract.md" into the folder, replacing
/// earlier copies and leaving other files alone; returns the "korvane" folder. Throws Failure.
std::filesystem::path install(const std::filesystem::path& folder, const ResourceLookup& resources = embeddedResource);

/// "sudo ln -sf "<path>" /usr/local/bin/korvane", the path quoted so that a shell reads it back unchanged.
std::string linkCommand(const std::filesystem::path& executable);
/// The line for the running executable.
std::string linkCommand();

/// The running executable's file name; "Korvane" when it cannot be found.
std::string executableName();

} // namespace SkillInstaller

} // namespace korvane
