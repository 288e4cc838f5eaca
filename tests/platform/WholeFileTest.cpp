/*
 * Checks that a file is either replaced as a whole or left as it was. WholeFile::write does this
 * in one call, whereas a WholeFile object collects bytes through append and takes its name in
 * commitAsNew only if that name is free. The tests compare the folder listing as well as the
 * contents, because a leftover pending file would show up there.
 */
#include "platform/WholeFile.h"

#include "support/FileSizeLimit.h"
#include "support/TempXdg.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Gives an empty string for a missing file as well as for an empty one, so existence has to be
// checked through namesIn.
std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting lets the callers compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

class WholeFileTest : public test::XdgTest
{
protected:
    // Names the folder without creating it: oldFile or the test itself has to do that.
    fs::path folder() const { return xdg.root() / "exports"; }

    /// "old.json" in a folder of its own, holding `bytes`: the file an export replaces.
    fs::path oldFile(const std::string& bytes = R"({"old": true})")
    {
        fs::create_directories(folder());
        const fs::path file = folder() / "old.json";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

// One case: how many bytes are written and the file size at which the kernel stops.
struct RefusedWrite
{
    std::size_t bytes;
    std::uint64_t limit;
};

// GoogleTest finds this function by its name and argument type and uses it to show the case in a
// failure message.
void PrintTo(const RefusedWrite& row, std::ostream* out)
{
    *out << row.bytes << " bytes at a limit of " << row.limit;
}

// The fixture already descends from a test class, so only the parameter interface is mixed in;
// TestWithParam would bring in a second test base.
class WholeFileRefusedTest : public WholeFileTest, public ::testing::WithParamInterface<RefusedWrite>
{};

// The kernel stops the new file part-way, as a disk with that much room left does: the old file
// stays as it was, nothing else is left in its folder, and the reason is the system's own.
TEST_P(WholeFileRefusedTest, KeepsTheOldFileWhenTheKernelRefusesTheRest)
{
    const fs::path target = oldFile();
    const std::string bytes(GetParam().bytes, 'x');
    // Stays empty if the write does not throw, so a write that wrongly succeeds fails the
    // comparison below.
    std::string reason;
    {
        // Confined to this block so that the limit is lifted before the results are examined.
        const test::FileSizeLimit limit(GetParam().limit);
        try {
            WholeFile::write(target, bytes);
        } catch (const FileWriteError& error) {
            reason = error.what();
        }
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(contentsOf(target), R"({"old": true})");
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"old.json"});
}

// A limit of 0 refuses the very first byte, while the others let part of the data through: with
// 1662 bytes at 1024, the last 638 do not fit.
INSTANTIATE_TEST_SUITE_P(Limits, WholeFileRefusedTest,
                         ::testing::Values(RefusedWrite{1'662, 1'024}, RefusedWrite{1'662, 0},
                                           RefusedWrite{8'000, 4'096}, RefusedWrite{20'000, 8'192}),
                         [](const auto& row) {
                             // Test names may hold only letters, digits and underscores; the first
                             // case becomes 1662BytesAt1024.
                             return std::to_string(row.param.bytes) + "BytesAt" + std::to_string(row.param.limit);
                         });

TEST_F(WholeFileTest, ReplacesTheFileWholeKeepingItsPermissions)
{
    const fs::path target = oldFile();
    // Mode 0640 is set explicitly because a newly created file would otherwise take its bits from
    // the umask.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string bytes(100'000, 'n');
    WholeFile::write(target, bytes);
    EXPECT_EQ(contentsOf(target), bytes);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"old.json"});
}

TEST_F(WholeFileTest, WritesThroughALinkToTheFileItNames)
{
    const fs::path target = oldFile();
    const fs::path link = folder() / "link.json";
    // The link is relative and resolves within its own folder.
    fs::create_symlink("old.json", link);
    WholeFile::write(link, "new");
    // Moving the new file onto the given path would have replaced the link itself; it must remain
    // while its target changes.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentsOf(target), "new");
}

TEST_F(WholeFileTest, AFolderOrAMissingFolderIsNoFileToWrite)
{
    fs::create_directories(folder() / "inner");
    for (const auto& [target, reason] : {std::pair{folder() / "inner", "Is a directory"},
                                         std::pair{folder() / "missing" / "x.json", "No such file or directory"}}) {
        SCOPED_TRACE(target.string());
        try {
            WholeFile::write(target, "x");
            ADD_FAILURE() << "written";
        } catch (const FileWriteError& error) {
            EXPECT_STREQ(error.what(), reason);
        }
    }
    // The missing folder was not created on the way, and no pending file is left.
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"inner"});
}

TEST_F(WholeFileTest, ANewFileNeverReplacesOne)
{
    const fs::path taken = oldFile();
    {
        // The block destroys the object after the refused commit, so the listing at the end also
        // shows that its pending bytes were removed.
        WholeFile file(taken);
        file.append("new");
        EXPECT_FALSE(file.commitAsNew());
    }
    EXPECT_EQ(contentsOf(taken), R"({"old": true})");
    WholeFile free(folder() / "free.json");
    free.append("new");
    EXPECT_TRUE(free.commitAsNew());
    EXPECT_EQ(contentsOf(folder() / "free.json"), "new");
    // The second object is still alive here, yet only its final name is listed: a successful
    // commit leaves no pending file.
    EXPECT_EQ(namesIn(folder()), (std::vector<std::string>{"free.json", "old.json"}));
}

// A link planted at the free name, whether before the file is made or after: nothing is written
// where it points, and the name is refused as taken.
TEST_F(WholeFileTest, ANewFileIsNeverWrittenThroughALink)
{
    const fs::path outside = xdg.root() / "outside";
    fs::create_directories(outside);
    fs::create_directories(folder());
    const fs::path name = folder() / "shot.png";
    for (const auto replacing : {WholeFile::Replacing::theUsersFile, WholeFile::Replacing::theName}) {
        // The link dangles, as planted.png does not exist. A check that follows links would call
        // the name free, and a write through it would create the file in the outside folder, which
        // is why that folder must stay empty.
        fs::create_symlink(outside / "planted.png", name);
        {
            WholeFile before(name, replacing);
            before.append("new");
            EXPECT_FALSE(before.commitAsNew());
        }
        // Removes the link, not what it points to, so the second half starts with a free name.
        fs::remove(name);
        {
            WholeFile after(name, replacing);
            after.append("new");
            // The name was free when the object was made, so the clash can be noticed only at the
            // commit.
            fs::create_symlink(outside / "planted.png", name);
            EXPECT_FALSE(after.commitAsNew());
        }
        EXPECT_TRUE(namesIn(outside).empty());
        EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"shot.png"});
        EXPECT_TRUE(fs::is_symlink(name));
        fs::remove(name);
    }
}

// Another writer filled the new file and stopped at the limit: the system says why when it is made to grow.
TEST_F(WholeFileTest, TellsWhyAFileAnotherWriterFilledStoppedShort)
{
    const fs::path target = oldFile();
    WholeFile file(target);
    // The temporary stream closes at the end of the statement, so all 512 bytes are in the pending
    // file before the limit is set.
    std::ofstream(file.pendingPath(), std::ios::binary) << std::string(512, 'p');
    {
        // The limit matches the size already reached, so growth by even one byte is refused and
        // the system has a reason to give.
        const test::FileSizeLimit limit(512);
        EXPECT_EQ(file.whyItCannotGrow(), std::optional<std::string>("File too large"));
    }
}

} // namespace
} // namespace korvane
