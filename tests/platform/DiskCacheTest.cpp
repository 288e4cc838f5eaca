#include "platform/DiskCache.h"

#include "support/ClockJumps.h"
#include "support/TempXdg.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace korvane::test {
namespace {

using FileClock = std::filesystem::file_time_type::clock;

// Files written while the clock ran ahead (months, or hours before a correction set it back) are
// older than those written since: they go first when the folder grows past its cap.
TEST(DiskCacheTest, FilesWrittenAheadOfTheClockGoFirst)
{
    for (const auto& jump : kClockJumps) {
        SCOPED_TRACE(jump.name);
        TempXdg xdg;
        DiskCache cache({xdg.cacheHome() / "blobs", 1000, 1000});
        const std::string blob(300, 'x');
        const auto writeAt = [&](const std::string& key, FileClock::duration fromNow) {
            cache.write(key, blob);
            std::filesystem::last_write_time(cache.fileFor(key), FileClock::now() + fromNow);
        };
        writeAt("ahead",
                std::chrono::duration_cast<FileClock::duration>(std::chrono::duration<double>(jump.aheadSeconds)));
        writeAt("an hour ago", -std::chrono::hours(1));
        writeAt("a minute ago", -std::chrono::minutes(1));
        // Past the cap: files go until three quarters of it are left, which two of them make.
        cache.write("now", blob);

        EXPECT_FALSE(cache.read("ahead"));
        EXPECT_FALSE(cache.read("an hour ago"));
        EXPECT_TRUE(cache.read("a minute ago"));
        EXPECT_TRUE(cache.read("now"));
    }
}

} // namespace
} // namespace korvane::test
