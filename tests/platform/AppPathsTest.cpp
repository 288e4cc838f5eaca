#include "platform/AppPaths.h"

#include "platform/AutostartEntry.h"
#include "support/TempXdg.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// An XDG variable names Korvane's folder only when it is absolute: relative, empty or unset, the
// default folder under HOME stands in, and the runtime files go to a folder of the user's own in the
// temporary folder, which other users share, named with the user's id.
TEST(AppPathsTest, AnXdgVariableCountsOnlyWhenItIsAbsolute)
{
    const test::TempXdg xdg;
    const fs::path home = xdg.root() / "home";
    const fs::path temporary = xdg.root() / "tmp";
    const fs::path given = xdg.root() / "given";
    const test::ScopedEnv temporaryFolder("TMPDIR", temporary.string());
    fs::create_directories(temporary);
    const std::string uid = std::to_string(::getuid());

    struct Case
    {
        const char* label;
        std::optional<std::string> value;
        bool taken;
    };

    const std::vector<Case> cases = {
        {"absolute", given.string(), true}, {"relative", "relative/folder", false},
        {"the current folder", ".", false}, {"empty", "", false},
        {"unset", std::nullopt, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        std::vector<std::unique_ptr<test::ScopedEnv>> variables;
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            variables.push_back(std::make_unique<test::ScopedEnv>(name, row.value));
        }
        EXPECT_EQ(AppPaths::dataDir(), row.taken ? given / "Korvane" : home / ".local/share/Korvane");
        EXPECT_EQ(AppPaths::configDir(), row.taken ? given / "Korvane" : home / ".config/Korvane");
        EXPECT_EQ(AppPaths::cacheDir(), row.taken ? given / "Korvane" : home / ".cache/Korvane");
        EXPECT_EQ(AutostartEntry::folder(), row.taken ? given / "autostart" : home / ".config/autostart");
        EXPECT_EQ(AppPaths::userRuntimeDir(), row.taken ? std::optional<fs::path>(given) : std::nullopt);
        EXPECT_EQ(AppPaths::runtimeFile("korvane.lock"),
                  row.taken ? given / "korvane.lock" : temporary / ("korvane-" + uid) / "korvane.lock");
    }
}

// Without a runtime folder of the session, the lock and the socket go to a folder in the shared
// temporary folder that only the user may enter. Where that name is taken by what is not the user's own
// folder, another user could hold the lock first: the user's cache folder serves instead.
TEST(AppPathsTest, TheRuntimeFilesLieInAFolderNobodyElseMayEnter)
{
    const test::TempXdg xdg;
    const fs::path temporary = xdg.root() / "shared";
    fs::create_directories(temporary);
    const test::ScopedEnv shared("TMPDIR", temporary.string());
    const test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    const fs::path own = temporary / ("korvane-" + std::to_string(::getuid()));
    const fs::path cached = AppPaths::cacheDir() / "runtime";

    struct Row
    {
        const char* label;
        std::function<void()> before;
        fs::path folder;
    };

    const std::vector<Row> rows = {
        {"none yet", [] {}, own},
        {"the user's own, open to others",
         [&] {
             fs::create_directory(own);
             fs::permissions(own, fs::perms(0755));
         },
         own},
        {"a link to a folder", [&] { fs::create_directory_symlink(xdg.root(), own); }, cached},
        {"a file", [&] { std::ofstream(own) << "taken"; }, cached},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::remove_all(own);
        fs::remove_all(cached);
        row.before();
        EXPECT_EQ(AppPaths::runtimeFile("korvane.lock"), row.folder / "korvane.lock");
        struct stat status = {};
        ASSERT_EQ(::lstat(row.folder.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700U);
        EXPECT_EQ(status.st_uid, ::getuid());
    }
}

} // namespace
} // namespace korvane
