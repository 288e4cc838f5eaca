#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "support/TempXdg.h"

#include <fstream>
#include <gtest/gtest.h>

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
    EXPECT_FALSE(reader.value("storefrontCountry"));
}

TEST_F(UserDefaultsTest, ADamagedFileReadsAsEmptyAndIsReplacedOnWrite)
{
    auto defaults = UserDefaults::standard();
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
    EXPECT_EQ(changed, (std::vector<std::string>{"a", "a"}));
}

TEST(AppPathsTest, FallsBackToHomeWhenXdgIsUnsetOrRelative)
{
    test::TempXdg xdg;
    EXPECT_EQ(AppPaths::storeFile(), xdg.dataHome() / "Korvane" / "default.store");
    test::ScopedEnv relative("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(AppPaths::dataDir(), xdg.root() / "home" / ".local/share/Korvane");
    test::ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(AppPaths::configDir(), xdg.root() / "home" / ".config/Korvane");
}

} // namespace
} // namespace korvane
