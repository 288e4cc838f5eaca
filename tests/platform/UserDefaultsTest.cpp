/*
 * Checks the settings kept in a JSON file: typed reads, change announcements, and what is left on
 * disk when a write is refused. Instances on the same path share values through that file, and a
 * change rewrites it. The last test covers how AppPaths chooses its folders from the XDG variables
 * or the home folder.
 */
#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "platform/WholeFile.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempXdg.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace korvane {
namespace {

using UserDefaultsTest = test::XdgTest;

TEST_F(UserDefaultsTest, LivesInTheConfigFolderAndSharesValuesAcrossInstances)
{
    auto writer = UserDefaults::standard();
    EXPECT_EQ(writer.file(), xdg.configHome() / "Korvane" / "defaults.json");
    EXPECT_FALSE(writer.string("storefrontCountry"));

    writer.set("storefrontCountry", "gb");
    writer.set("priceCheckIntervalHours", 6);
    writer.set("showMenuBarExtra", true);

    const auto reader = UserDefaults::standard();
    EXPECT_EQ(reader.string("storefrontCountry"), "gb");
    EXPECT_EQ(reader.integer("priceCheckIntervalHours"), 6);
    EXPECT_EQ(reader.boolean("showMenuBarExtra"), true);
    EXPECT_FALSE(reader.string("priceCheckIntervalHours")) << "a number is not read as text";

    writer.remove("storefrontCountry");
    // The reader was created before the removal and still sees it, so an instance does not work on
    // a copy taken when it was made.
    EXPECT_FALSE(reader.value("storefrontCountry"));
}

TEST_F(UserDefaultsTest, ADamagedFileReadsAsEmptyAndIsReplacedOnWrite)
{
    auto defaults = UserDefaults::standard();
    // Nothing has been set yet, so the folder may not exist and the stream below would not create
    // it.
    std::filesystem::create_directories(defaults.file().parent_path());
    std::ofstream(defaults.file()) << "{not json";
    EXPECT_FALSE(defaults.value("anything"));
    defaults.set("key", "value");
    EXPECT_EQ(defaults.string("key"), "value");
}

TEST_F(UserDefaultsTest, AnnouncesEveryChange)
{
    auto defaults = UserDefaults::standard();
    std::vector<std::string> changed;
    defaults.setChangeHandler([&](const std::string& key) { changed.push_back(key); });
    defaults.set("a", 1);
    defaults.remove("a");
    defaults.remove("never-set");
    // One entry comes from the set and one from the remove; removing a key that was never set
    // announces nothing.
    EXPECT_EQ(changed, (std::vector<std::string>{"a", "a"}));
}

// A write the disk refuses, part-way or at once: the old file stays whole, nothing is left beside
// it, and the error carries the system's reason.
TEST_F(UserDefaultsTest, AWriteThatIsRefusedKeepsTheOldFileAndSaysWhy)
{
    auto defaults = UserDefaults::standard();
    defaults.set("kept", "as it was");
    const auto folder = defaults.file().parent_path();
    // Reads the raw bytes, so the comparison does not depend on the class under test.
    const auto contents = [&defaults] {
        std::ifstream in(defaults.file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = contents();
    try {
        // The limit equals the size of the old file. The longer new content therefore fails after
        // that many bytes, part-way and not at the start. Unwinding lifts the limit before the
        // handler runs.
        const test::FileSizeLimit limit(before.size());
        defaults.set("long", std::string(4096, 'x'));
        FAIL() << "no failure";
    } catch (const FileWriteError& error) {
        EXPECT_STREQ(error.what(), "File too large");
    }
    {
        const test::ReadOnlyFolder refused(folder);
        // Permission bits do not stop a privileged user such as root, so these checks run only
        // where the folder really refuses writes.
        if (refused.holds()) {
            EXPECT_THROW(defaults.set("refused", true), FileWriteError);
            EXPECT_THROW(defaults.remove("kept"), FileWriteError);
        }
    }
    EXPECT_EQ(contents(), before);
    // One entry in the folder means that no temporary file stayed behind after the refused writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(defaults.string("kept"), "as it was");
}

TEST(AppPathsTest, FallsBackToHomeWhenXdgIsUnsetOrRelative)
{
    test::TempXdg xdg;
    EXPECT_EQ(AppPaths::storeFile(), xdg.dataHome() / "Korvane" / "default.store");
    // A relative path is passed over as if the variable were unset. The overrides come after
    // TempXdg, so they are undone before it restores its own settings.
    test::ScopedEnv relative("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(AppPaths::dataDir(), xdg.root() / "home" / ".local/share/Korvane");
    test::ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(AppPaths::configDir(), xdg.root() / "home" / ".config/Korvane");
}

} // namespace
} // namespace korvane
