/*
 * Installs the skill's two files into temporary folders and checks the result on disk, then checks
 * the shell command that links the executable. The failure tests start from a known state, make
 * install throw, and verify both the message and that the earlier files are untouched with nothing
 * left beside them. Files are compared with the sources under resources or with the resources
 * embedded in the program. The link command is tested by letting a real shell read the quoted path
 * back.
 */
#include "services/SkillInstaller.h"

#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/TempXdg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// What `sh` makes of a quoted word.
std::string shellReads(const std::string& word)
{
    // popen hands the line to `sh -c`.
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(("printf %s " + word).c_str(), "r"), &pclose);
    // printf %s adds no newline, and it joins several arguments without spaces, so a path that the
    // shell splits at a space comes back different from the original.
    std::string out;
    std::array<char, 256> buffer{};
    // If popen fails the loop is skipped and the result is empty.
    while (pipe && !std::feof(pipe.get())) {
        const auto read = std::fread(buffer.data(), 1, buffer.size(), pipe.get());
        // The last read is usually shorter than the buffer, so only the bytes read are appended.
        out.append(buffer.data(), read);
    }
    return out;
}

fs::path skillSource(const std::string& name)
{
    // Climbs two levels from the fixtures folder to reach the resources folder.
    return test::ownFixturesDir().parent_path().parent_path() / "resources" / "skill" / name;
}

class SkillInstallerTest : public test::XdgTest
{
protected:
    fs::path target = xdg.root() / "skills";

    void SetUp() override { fs::create_directories(target); }
};

TEST_F(SkillInstallerTest, InstallWritesBothFilesAndIsIdempotent)
{
    const auto folder = SkillInstaller::install(target);
    EXPECT_EQ(folder, target / "korvane");
    EXPECT_EQ(test::readFile(folder / "SKILL.md"), test::readFile(skillSource("SKILL.md")));
    EXPECT_EQ(test::readFile(folder / "references" / "output-contract.md"),
              test::readFile(skillSource("output-contract.md")));

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next install.
    std::ofstream(folder / "SKILL.md") << "edited";
    std::ofstream(folder / "mine.md") << "the user's own";
    // Installing again restores the edited SKILL.md but leaves a file it does not own.
    EXPECT_EQ(SkillInstaller::install(target), folder);
    EXPECT_EQ(test::readFile(folder / "SKILL.md"), *SkillInstaller::embeddedResource("korvane-skill"));
    EXPECT_EQ(test::readFile(folder / "mine.md"), "the user's own");
}

TEST_F(SkillInstallerTest, FailuresNameTheMissingResourceOrTheFileSystemError)
{
    // Stands in for the embedded resources with only the first one present, so the lookup fails at
    // the second.
    const auto onlyFirst = [](const std::string& name) -> std::optional<std::string_view> {
        if (name == "korvane-skill") {
            return "entry";
        }
        return std::nullopt;
    };
    const auto none = [](const std::string&) -> std::optional<std::string_view> {
        return std::nullopt;
    };

    try {
        SkillInstaller::install(target, none);
        // FAIL records the failure and returns from the test, so reaching this line never runs the
        // handler below.
        FAIL() << "no failure";
    } catch (const SkillInstaller::Failure& failure) {
        EXPECT_EQ(failure.kind(), SkillInstaller::Failure::Kind::missingResource);
        EXPECT_STREQ(failure.what(), "The app is missing its copy of korvane-skill.md.");
    }
    EXPECT_FALSE(fs::exists(target / "korvane"));

    try {
        SkillInstaller::install(target, onlyFirst);
        FAIL() << "no failure";
    } catch (const SkillInstaller::Failure& failure) {
        EXPECT_STREQ(failure.what(), "The app is missing its copy of korvane-skill-output-contract.md.");
    }
    // All the files or none.
    EXPECT_FALSE(fs::exists(target / "korvane"));

    const auto blocked = xdg.root() / "blocked";
    fs::create_directories(blocked);
    // A regular file with the folder's name makes creating the folder fail, which must be reported
    // as a write failure naming that path.
    std::ofstream(blocked / "korvane") << "a file where the folder belongs";
    try {
        SkillInstaller::install(blocked);
        FAIL() << "no failure";
    } catch (const SkillInstaller::Failure& failure) {
        EXPECT_EQ(failure.kind(), SkillInstaller::Failure::Kind::write);
        EXPECT_NE(std::string(failure.what()).find((blocked / "korvane").string()), std::string::npos);
    }
}

// A copy the disk refuses part-way leaves the skill installed before, and nothing beside it; a link or a
// read-only file at a copy's place is replaced, the file the link names left as it was.
TEST_F(SkillInstallerTest, ACopyReplacesWhatHoldsItsPlaceOnlyOnceItIsWhole)
{
    const fs::path folder = SkillInstaller::install(target);
    std::ofstream(folder / "SKILL.md") << "installed before";
    try {
        // Eight bytes is too little for SKILL.md. The limit is destroyed as the exception leaves
        // the try block, before the handler runs, so the later install can write in full.
        const test::FileSizeLimit limit(8);
        SkillInstaller::install(target);
        FAIL() << "no failure";
    } catch (const SkillInstaller::Failure& failure) {
        EXPECT_EQ(failure.kind(), SkillInstaller::Failure::Kind::write);
        // The message names the file's final place, whatever name the partial copy had.
        EXPECT_EQ(failure.what(), "File too large: " + (folder / "SKILL.md").string());
    }
    EXPECT_EQ(test::readFile(folder / "SKILL.md"), "installed before");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SKILL.md", "references"}));

    const fs::path elsewhere = xdg.root() / "elsewhere.md";
    std::ofstream(elsewhere) << "someone else's";
    // create_symlink fails if something already has that name, so the installed file goes first.
    fs::remove(folder / "SKILL.md");
    fs::create_symlink(elsewhere, folder / "SKILL.md");
    // Leaves only the owner's read permission, so for an ordinary user the file cannot be opened
    // for writing and has to be replaced.
    fs::permissions(folder / "references" / "output-contract.md", fs::perms::owner_read);
    SkillInstaller::install(target);
    // is_symlink looks at the entry itself and does not follow it, so this shows the link is gone.
    EXPECT_FALSE(fs::is_symlink(folder / "SKILL.md"));
    EXPECT_EQ(test::readFile(folder / "SKILL.md"), *SkillInstaller::embeddedResource("korvane-skill"));
    // Writing through the link would have changed this file.
    EXPECT_EQ(test::readFile(elsewhere), "someone else's");
    EXPECT_EQ(test::readFile(folder / "references" / "output-contract.md"),
              *SkillInstaller::embeddedResource("korvane-skill-output-contract"));
}

// Room for the first copy but not the second: neither replaces the skill installed before.
TEST_F(SkillInstallerTest, TheSkillIsInstalledWholeOrNotAtAll)
{
    const fs::path folder = SkillInstaller::install(target);
    std::ofstream(folder / "SKILL.md") << "skill before";
    std::ofstream(folder / "references" / "output-contract.md") << "contract before";
    // A limit of exactly the first file's size lets that one through and stops the second,
    // provided the second is larger, which the assertion below makes sure of.
    const std::size_t skill = SkillInstaller::embeddedResource("korvane-skill")->size();
    ASSERT_LT(skill, SkillInstaller::embeddedResource("korvane-skill-output-contract")->size());
    try {
        const test::FileSizeLimit limit(skill);
        SkillInstaller::install(target);
        FAIL() << "no failure";
    } catch (const SkillInstaller::Failure& failure) {
        // Naming the second file shows that the first copy had fitted, so the unchanged SKILL.md
        // below means it was held back and not that it failed.
        EXPECT_EQ(failure.what(), "File too large: " + (folder / "references" / "output-contract.md").string());
    }
    EXPECT_EQ(test::readFile(folder / "SKILL.md"), "skill before");
    EXPECT_EQ(test::readFile(folder / "references" / "output-contract.md"), "contract before");
    // Two entries are SKILL.md and references, and the one inside references is the contract: no
    // partial copies remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "references"), fs::directory_iterator()), 1);
}

TEST_F(SkillInstallerTest, LinkCommandQuotesThePathSoTheShellReadsItBack)
{
    EXPECT_EQ(SkillInstaller::linkCommand("/opt/Korvane/bin/korvane"),
              "sudo ln -sf \"/opt/Korvane/bin/korvane\" /usr/local/bin/korvane");
    EXPECT_EQ(SkillInstaller::linkCommand("/home/me/My Apps/korvane"),
              "sudo ln -sf \"/home/me/My Apps/korvane\" /usr/local/bin/korvane");

    const std::string prefix = "sudo ln -sf ";
    const std::string suffix = " /usr/local/bin/korvane";
    // Quotes, $, backquotes and backslashes keep a meaning inside double quotes, so unescaped they
    // would end the word, expand a variable or run a command. The last path checks that a line
    // break survives.
    for (const std::string path : {"/home/me/My Apps/korvane", "/tmp/it's \"quoted\"/$HOME/`id`/a\\b!/korvane",
                                   "/tmp/$(touch x)/korvane", "/tmp/line\nbreak/korvane"}) {
        SCOPED_TRACE(path);
        const std::string line = SkillInstaller::linkCommand(path);
        ASSERT_TRUE(line.starts_with(prefix) && line.ends_with(suffix));
        // Cuts out the path together with its quotes, since the shell has to undo them.
        const std::string word = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
        EXPECT_EQ(shellReads(word), path);
    }
    EXPECT_FALSE(SkillInstaller::executableName().empty());
    // Without an argument the command must still have the same form; the path itself depends on
    // where the test runs, so it is not compared.
    EXPECT_TRUE(SkillInstaller::linkCommand().starts_with(prefix));
}

} // namespace
} // namespace korvane
