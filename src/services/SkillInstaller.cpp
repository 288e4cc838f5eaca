/*
 * Installs the skill's Markdown files in three passes: look up every text, write and flush every
 * copy, then commit the copies to their final names. The texts, copies and commits all follow the
 * order of kSkillFiles, so one index means the same file in each pass. Error codes and
 * FileWriteError both leave as Failure, with the path in the message. The link command is separate
 * from this and is built from the path of the running executable.
 */
#include "services/SkillInstaller.h"

#include "generated/SkillResources.h"
#include "models/ShellText.h"
#include "platform/WholeFile.h"

#include <array>
#include <memory>
#include <system_error>
#include <vector>

namespace korvane::SkillInstaller {

namespace fs = std::filesystem;

namespace {

struct SkillFile
{
    const char* resource;
    const char* path;
};

// embeddedResource tests these entries by position, so a reordered or added entry needs the
// matching change there.
constexpr std::array<SkillFile, 2> kSkillFiles{{
    {"korvane-skill", "SKILL.md"},
    {"korvane-skill-output-contract", "references/output-contract.md"},
}};

std::string describe(const std::error_code& error, const fs::path& path)
{
    return error.message() + ": " + path.string();
}

// The copy takes the name whatever holds it (a link, a read-only file), never writing through a link,
// and only once it is whole.
std::unique_ptr<WholeFile> newCopy(const fs::path& destination, std::string_view text)
{
    // An existing folder is no error here; a real one lands in `error` and is thrown as Failure,
    // not as filesystem_error.
    std::error_code error;
    fs::create_directories(destination.parent_path(), error);
    if (error) {
        throw Failure::write(describe(error, destination.parent_path()));
    }
    try {
        auto copy = std::make_unique<WholeFile>(destination, WholeFile::Replacing::theName);
        copy->append(text);
        // Flushed now, so that a write that fails does so before install commits the first copy.
        copy->flush();
        return copy;
    } catch (const FileWriteError& failure) {
        throw Failure::write(std::string(failure.what()) + ": " + destination.string());
    }
}

} // namespace

Failure::Failure(Kind kind, const std::string& description)
    : std::runtime_error(description)
    , m_kind(kind)
{}

Failure Failure::missingResource(const std::string& fileName)
{
    return Failure(Kind::missingResource, "The app is missing its copy of " + fileName + ".");
}

Failure Failure::write(const std::string& description)
{
    return Failure(Kind::write, description);
}

std::optional<std::string_view> embeddedResource(const std::string& name)
{
    if (name == kSkillFiles[0].resource) {
        return embedded::skillEntry;
    }
    if (name == kSkillFiles[1].resource) {
        return embedded::skillOutputContract;
    }
    return std::nullopt;
}

fs::path install(const fs::path& folder, const ResourceLookup& resources)
{
    const fs::path skillFolder = folder / "korvane";
    std::vector<std::string_view> texts;
    for (const auto& file : kSkillFiles) {
        // An empty lookup counts as one that finds nothing, since calling it would throw
        // bad_function_call.
        const auto text = resources ? resources(file.resource) : std::nullopt;
        if (!text) {
            // The message names the resource, not the installed file: "korvane-skill.md" for
            // SKILL.md.
            throw Failure::missingResource(std::string(file.resource) + ".md");
        }
        texts.push_back(*text);
    }
    // Every copy is whole on the disk before any takes its name: a copy that fails leaves all those
    // installed before, never a new file beside an old one.
    std::vector<std::unique_ptr<WholeFile>> copies;
    for (std::size_t index = 0; index < kSkillFiles.size(); ++index) {
        copies.push_back(newCopy(skillFolder / kSkillFiles[index].path, texts[index]));
    }
    for (std::size_t index = 0; index < copies.size(); ++index) {
        try {
            copies[index]->commit();
        } catch (const FileWriteError& failure) {
            throw Failure::write(std::string(failure.what()) + ": " + (skillFolder / kSkillFiles[index].path).string());
        }
    }
    return skillFolder;
}

std::string linkCommand(const fs::path& executable)
{
    return "sudo ln -sf " + quotedWord(executable.string()) + " /usr/local/bin/korvane";
}

std::string linkCommand()
{
    std::error_code error;
    // On Linux this link leads to the running executable. If it cannot be read, the command points
    // into /usr/bin, with the name from executableName, which has its own fallback.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return linkCommand(error ? fs::path("/usr/bin") / executableName() : executable);
}

std::string executableName()
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error || executable.filename().empty()) {
        return "Korvane";
    }
    return executable.filename().string();
}

} // namespace korvane::SkillInstaller
