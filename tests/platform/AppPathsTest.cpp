#include "platform/AppPaths.h"

#include "platform/AutostartEntry.h"
#include "support/TempXdg.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// An XDG variable names Korvane's folder only when it is absolute: relative, empty or unset, the
// default folder under HOME stands in, and the runtime files go to the temporary folder, which other
// users share, under names that carry the user's id.
TEST(AppPathsTest, AnXdgVariableCountsOnlyWhenItIsAbsolute)
{
    const test::TempXdg xdg;
    const fs::path home = xdg.root() / "home";
    const fs::path temporary = xdg.root() / "tmp";
    const fs::path given = xdg.root() / "given";
    const test::ScopedEnv temporaryFolder("TMPDIR", temporary.string());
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
                  row.taken ? given / "korvane.lock" : temporary / ("korvane.lock-" + uid));
    }
}

} // namespace
} // namespace korvane
