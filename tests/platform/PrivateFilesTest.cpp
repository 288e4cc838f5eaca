#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/DiskCache.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/UserDefaults.h"
#include "support/AppRecord.h"
#include "support/TempXdg.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The permission bits of what is at `path` as `ls` counts them ("700"), or "none" when nothing is.
std::string modeOf(const fs::path& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0) {
        return "none";
    }
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(status.st_mode & 07777));
    return octal;
}

// Under the umask most desktops set, which leaves what a program makes readable by everyone.
class PrivateFilesTest : public test::XdgTest
{
protected:
    PrivateFilesTest()
        : m_umask(::umask(022))
    {}

    ~PrivateFilesTest() override { ::umask(m_umask); }

    /// The library, the settings and a cached reply, written as the application writes them; the store
    /// is returned open, as its "-wal" and "-shm" files go with its last connection.
    static Store writeEverything()
    {
        Store store = Store::open();
        WatchedApp watched = test::watchedRecord(7);
        store.mainContext().insert(watched);
        store.mainContext().save();
        UserDefaults(AppPaths::configDir() / "defaults.json").set("storefrontCountry", "gb");
        DiskCache({AppPaths::cacheDir() / "replies", 1 << 20, 1 << 16}).write("key", "reply");
        return store;
    }

private:
    mode_t m_umask;
};

// The folders Korvane makes, those above its own that were missing included, and the library and
// settings files it makes are the user's alone.
TEST_F(PrivateFilesTest, WhatKorvaneMakesOnlyTheUserReads)
{
    const fs::path missing = xdg.root() / "new";
    const test::ScopedEnv data("XDG_DATA_HOME", (missing / "data").string());
    const test::ScopedEnv config("XDG_CONFIG_HOME", (missing / "config").string());
    const test::ScopedEnv cache("XDG_CACHE_HOME", (missing / "cache").string());
    const Store written = writeEverything();
    const fs::path store = AppPaths::storeFile();
    const std::vector<std::pair<fs::path, std::string>> rows = {
        {missing, "700"},
        {missing / "data", "700"},
        {AppPaths::dataDir(), "700"},
        {store, "600"},
        {store.string() + "-wal", "600"},
        {store.string() + "-shm", "600"},
        {missing / "config", "700"},
        {AppPaths::configDir(), "700"},
        {AppPaths::configDir() / "defaults.json", "600"},
        {AppPaths::cacheDir(), "700"},
        {AppPaths::cacheDir() / "replies", "700"},
    };
    for (const auto& [path, mode] : rows) {
        EXPECT_EQ(modeOf(path), mode) << path;
    }
}

// What is there already keeps the permissions the user gave it.
TEST_F(PrivateFilesTest, WhatIsThereKeepsItsMode)
{
    static_cast<void>(writeEverything());
    const fs::path store = AppPaths::storeFile();
    const fs::path defaults = AppPaths::configDir() / "defaults.json";
    const std::vector<std::pair<fs::path, std::string>> rows = {
        {AppPaths::dataDir(), "755"},
        {AppPaths::configDir(), "750"},
        {store, "640"},
        {defaults, "644"},
    };
    for (const auto& [path, mode] : rows) {
        fs::permissions(path, fs::perms(std::stoi(mode, nullptr, 8)), fs::perm_options::replace);
    }
    const Store written = writeEverything();
    for (const auto& [path, mode] : rows) {
        EXPECT_EQ(modeOf(path), mode) << path;
    }
}

} // namespace
} // namespace korvane
