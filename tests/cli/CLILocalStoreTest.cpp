/*
 * Tests how the commands read the application's database: in place where that works, otherwise
 * from a private copy in a scratch folder. A typical test writes a store, brings it into some
 * state, such as locked, unwritable or damaged, runs a command and then counts the scratch
 * folders, which must be none. The copy belongs to the open CLILocalStore and goes when that
 * object does, so tests that open one put it in a block of its own and count after the block.
 * Connections that hold a lock stay open until the commands have run.
 */
#include "cli/CLILocalStore.h"

#include "LocalStoreFixture.h"
#include "cli/CLIError.h"
#include "cli/CLIScratchCleanup.h"
#include "models/WatchedApp.h"
#include "platform/KeyedArchive.h"

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane {
namespace {

using test::executeOnStore;
using test::makeApp;

class CLILocalStoreTest : public test::LocalStoreTest
{
protected:
    // Creates the store with a single app. Tests look for its name in the output to learn which
    // state of the data was read, so the name is the one thing they choose.
    void writeWatchedApp(const std::string& name)
    {
        writeStore([&](ModelContext& context) {
            WatchedApp watched(makeApp(42, name, 1.99), Platform::mac, "us", Date::fromReferenceTime(0));
            context.insert(watched);
        });
    }
};

TEST_F(CLILocalStoreTest, NoStoreMeansNoDataAndCreatesNothing)
{
    for (const auto& command : {"watchlist", "my-apps", "collections", "saved-searches"}) {
        SCOPED_TRACE(command);
        auto run = test::runCLI({command});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        // Having no data is reported as not found, with code 1, and not as a failed read, which
        // has code 3.
        EXPECT_EQ(run.err,
                  "korvane: Korvane has no data yet.\n  try: Open Korvane once, add something, then try again.\n");
        run = test::runCLI({command, "--json"});
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("\"code\": \"NOT_FOUND\""), std::string::npos) << run.err;
    }
    // SQLite creates a missing file when it is opened with its default flags, so this shows that a
    // reading command does not leave an empty store behind.
    EXPECT_FALSE(std::filesystem::exists(AppPaths::storeFile()));
    EXPECT_EQ(scratchFolders(), 0);
}

TEST_F(CLILocalStoreTest, ReadsInPlaceEvenWhenThePathNeedsEncoding)
{
    // Must be set before the store is written, because the store's path follows from it. Put
    // unescaped into an SQLite URI, the "#" would cut the path short, the "?" would start the
    // parameters with mode=rw, and "%20" would turn into a space.
    test::ScopedEnv dataHome("XDG_DATA_HOME", (xdg.root() / "my data #1?mode=rw&x=%20").string());
    writeWatchedApp("Notes");
    {
        CLILocalStore store = CLILocalStore::open();
        EXPECT_FALSE(store.scratch());
    }
    const auto run = test::runCLI({"watchlist"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Notes"), std::string::npos) << run.out;
    EXPECT_EQ(scratchFolders(), 0);
    // Slashes stay as they are; the space, "#", "?" and "%" become %20, %23, %3F and %25. The one
    // bare question mark is the one that starts mode=ro.
    EXPECT_EQ(CLILocalStore::readOnlyUri("/a b/#?%.store"), "file:/a%20b/%23%3F%25.store?mode=ro");
}

// The application can hold its database exclusively; what it committed then lives only in the
// write-ahead log, so the copy must take that file along.
TEST_F(CLILocalStoreTest, AnExclusivelyHeldStoreIsReadFromAPrivateCopyWithItsLog)
{
    writeWatchedApp("Notes");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(AppPaths::storeFile().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; UPDATE ZWATCHEDAPP SET ZNAME = 'Notes from the log';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(std::filesystem::exists(AppPaths::storeFile().string() + "-wal"));
    {
        CLILocalStore store = CLILocalStore::open();
        ASSERT_TRUE(store.scratch());

        struct stat info
        {};

        ASSERT_EQ(::stat(store.scratch()->c_str(), &info), 0);
        // The copy holds the user's data, so its owner alone may enter the folder.
        EXPECT_EQ(info.st_mode & 0777, 0700U);
        EXPECT_TRUE(store.scratch()->filename().string().starts_with("korvane-cli-"));
        // The 12 is the length of the prefix "korvane-cli-"; another 36 characters tell one copy
        // from the next.
        EXPECT_EQ(store.scratch()->filename().string().size(), 12U + 36U);
        // SQLite finds a log by the database's name with "-wal" added, so the copy of the log has
        // to keep that name beside default.store.
        EXPECT_TRUE(std::filesystem::exists(*store.scratch() / "default.store-wal"));
        EXPECT_EQ(scratchFolders(), 1);
    }
    EXPECT_EQ(scratchFolders(), 0);

    const auto run = test::runCLI({"watchlist"});
    EXPECT_EQ(run.code, 0) << run.err;
    // This name was committed to the log only. A copy of the main file alone would still say
    // "Notes".
    EXPECT_NE(run.out.find("Notes from the log"), std::string::npos) << run.out;
    EXPECT_EQ(scratchFolders(), 0);
    sqlite3_close(holder);
}

// The window application in the middle of a write holds the store's write lock: the commands read
// in place, with no lock of their own to wait for, and see what was committed before.
TEST_F(CLILocalStoreTest, AStoreUnderAnotherWritersLockIsReadInPlace)
{
    writeWatchedApp("Notes");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(AppPaths::storeFile().c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once but does not shut readers out, unlike the
    // exclusive mode above.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE; UPDATE ZWATCHEDAPP SET ZNAME = 'Not yet committed';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    {
        CLILocalStore store = CLILocalStore::open();
        EXPECT_FALSE(store.scratch());
    }
    const auto run = test::runCLI({"watchlist"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The committed name is expected; the open transaction would have replaced it with "Not yet
    // committed".
    EXPECT_NE(run.out.find("Notes"), std::string::npos) << run.out;
    EXPECT_EQ(scratchFolders(), 0);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

TEST_F(CLILocalStoreTest, AStoreInAFolderWeCannotWriteIsReadFromACopy)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    }
    writeWatchedApp("Notes");
    const auto folder = AppPaths::storeFile().parent_path();
    // The folder can be listed and entered but not written. A database with a write-ahead log
    // needs a shared-memory file beside it, which cannot be created here, so reading in place
    // fails and the copy is needed.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::replace);
    const auto run = test::runCLI({"watchlist"});
    // Given back before anything is checked, so that the folder can be deleted again whatever the
    // result.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Notes"), std::string::npos) << run.out;
    EXPECT_EQ(scratchFolders(), 0);
}

TEST_F(CLILocalStoreTest, AFileThatIsNoDatabaseFailsWithoutLeavingACopy)
{
    // No store is written in this test, so the folder has to be made by hand.
    std::filesystem::create_directories(AppPaths::storeFile().parent_path());
    {
        // The block closes the stream, so the text is in the file before the command reads it.
        std::ofstream file(AppPaths::storeFile());
        file << "this is not a database, just text that is long enough to have a header of sorts";
    }
    const auto run = test::runCLI({"watchlist"});
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, "korvane: Korvane's database could not be opened for reading.\n");
    EXPECT_EQ(scratchFolders(), 0);
}

TEST_F(CLILocalStoreTest, AStoreFromAnotherToolGetsAReadFailureNotACrash)
{
    writeWatchedApp("Notes");

    struct Case
    {
        const char* name;
        const char* sql;
        const char* err;
    };

    // The cases build on one another: the first drops the table, which is why the second says IF
    // EXISTS before it puts a view in its place. The view has the columns the command asks for, so
    // preparing the query succeeds. The error comes when the row is read: the smallest 64-bit
    // integer has no positive counterpart, so abs() fails with an integer overflow. It is written
    // as a subtraction because 9223372036854775808 itself would be read as a floating-point
    // number.
    const std::vector<Case> cases = {
        {"missing table", "DROP TABLE ZWATCHEDAPP",
         "korvane: Could not read Korvane's database: no such table: ZWATCHEDAPP\n"},
        // A step that fails part-way is a failed read, not a shorter list.
        {"failing step",
         "DROP TABLE IF EXISTS ZWATCHEDAPP; CREATE VIEW ZWATCHEDAPP AS SELECT 1 AS ZTRACKID, 'x' AS ZNAME, "
         "NULL AS ZSELLERNAME, NULL AS ZCOUNTRY, NULL AS ZPLATFORMRAW, NULL AS ZCURRENCY, NULL AS ZPRICEWHENADDED, "
         "NULL AS ZCURRENTPRICE, NULL AS ZFORMATTEDPRICE, NULL AS ZTARGETPRICE, NULL AS ZALERTONANYDROP, "
         "NULL AS ZALERTONFREE, NULL AS ZALERTONNEWVERSION, abs(-9223372036854775807 - 1) AS ZADDEDAT, "
         "NULL AS ZLASTCHECKEDAT, NULL AS ZISUNAVAILABLE",
         "korvane: Could not read Korvane's database: integer overflow\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        executeOnStore(c.sql);
        const auto run = test::runCLI({"watchlist"});
        EXPECT_EQ(run.code, 3);
        // Nothing may reach the output before the read has succeeded, or a script would take a
        // part of the list for the whole.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(CLILocalStoreTest, IntegerListsReadOnlyArchivesOfNumbers)
{
    // Only needed so that a store exists to which the table T can be added.
    writeWatchedApp("Notes");
    // Writes bytes as an SQL blob literal, high half of each byte first: 0x00 and 0xFF become
    // X'00FF'.
    const auto hex = [](const std::vector<std::uint8_t>& bytes) {
        std::string text = "X'";
        for (const auto byte : bytes) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        }
        return text + "'";
    };
    // Deliberately unsorted: the list must come back in its stored order.
    const std::vector<std::int64_t> ranked = {3, 1, 2};
    executeOnStore("CREATE TABLE T (N INTEGER, V BLOB); INSERT INTO T VALUES (1, NULL), (2, X''), (3, X'00FF10'), "
                   "(4, " +
                   hex(KeyedArchive::encodeIntegers({})) + "), (5, " + hex(KeyedArchive::encodeIntegers(ranked)) +
                   "), (6, 'text')");
    // Matches the rows by N. NULL, an empty blob, bytes that are no archive and a text all give no
    // list, while the archive of no numbers gives an empty one, so a caller can tell the two
    // apart.
    const std::vector<std::optional<std::vector<std::int64_t>>> expected = {
        std::nullopt, std::nullopt, std::nullopt, std::vector<std::int64_t>{}, ranked, std::nullopt};
    CLILocalStore store = CLILocalStore::open();
    // Declared after the store, so it is destroyed before the connection it belongs to.
    auto statement = store.prepare("SELECT V FROM T ORDER BY N");
    for (const auto& want : expected) {
        ASSERT_TRUE(statement.step());
        EXPECT_EQ(CLILocalStore::archivedIntArray(0, statement), want);
    }
    EXPECT_FALSE(statement.step());
}

// A FIFO would make the read wait for a writer that never comes.
TEST_F(CLILocalStoreTest, AStoreThatIsNoRegularFileIsRefused)
{
    struct Case
    {
        const char* name;
        std::string fifo;
        // For the log's case a proper store must exist, or the command would stop at having no
        // data and never look at the log.
        bool withStore;
    };

    const std::vector<Case> cases = {
        {"the store", AppPaths::storeFile().string(), false},
        {"its log", AppPaths::storeFile().string() + "-wal", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty place: the FIFO of the first would otherwise stand where
        // the second writes its store.
        std::filesystem::remove_all(AppPaths::storeFile().parent_path());
        if (c.withStore) {
            writeWatchedApp("Notes");
            // A log may be left from writing the store, and mkfifo fails if the name is taken.
            // Where there is none, remove does nothing.
            std::filesystem::remove(c.fifo);
        }
        // Makes the folder again for the first case; in the second, writing the store has already
        // done so.
        std::filesystem::create_directories(AppPaths::storeFile().parent_path());
        ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0600), 0);
        const auto run = test::runCLI({"watchlist"});
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "korvane: Korvane's database cannot be read: " + c.fifo + " is not a regular file.\n");
        EXPECT_EQ(scratchFolders(), 0);
    }
}

// A run killed while it copied (or crashed) leaves its copy; the next run removes copies whose process is
// gone and nothing else.
TEST_F(CLILocalStoreTest, CopiesLeftByEndedRunsAreRemovedByTheNext)
{
    // Provides the ID of a process that has certainly ended. The child leaves through _exit, so it
    // runs none of the test program's exit handlers and does not flush its buffers a second time.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        ::_exit(0);
    }
    // Until it is waited for, an ended child still occupies its process ID and could pass for a
    // running one.
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);

    // Builds a folder like the one a run leaves behind; with an owner, it also gets the file that
    // holds the process ID, followed by a line feed.
    const auto scratch = [&](const std::string& id, std::optional<pid_t> owner) {
        const auto folder = tmp / ("korvane-cli-" + id);
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "default.store") << "a copy of the user's data";
        if (owner) {
            std::ofstream(folder / std::string(CLIScratchCleanup::kOwnerFile)) << *owner << "\n";
        }
        return folder;
    };
    const auto abandoned = scratch("ENDED", ended);
    const auto running = scratch("RUNNING", ::getpid());
    const auto unmarked = scratch("UNMARKED", std::nullopt);
    const auto garbled = scratch("GARBLED", std::nullopt);
    // -1 is not the ID of a process, so the folder has no known owner and must stay, just like the
    // one without an owner file.
    std::ofstream(garbled / std::string(CLIScratchCleanup::kOwnerFile)) << "-1\n";
    const auto elsewhere = xdg.root() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::ofstream(elsewhere / std::string(CLIScratchCleanup::kOwnerFile)) << ended << "\n";
    // The target names an ended process and the link is named like a copy, so a cleanup that
    // followed links would delete a folder outside its own place.
    std::filesystem::create_directory_symlink(elsewhere, tmp / "korvane-cli-LINK");

    writeWatchedApp("Notes");
    const auto run = test::runCLI({"watchlist"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    for (const auto& kept : {running, unmarked, garbled, elsewhere}) {
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    }
    // Asks about the link itself; exists would follow it and only tell whether the target is
    // there.
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "korvane-cli-LINK"));
}

// The copy holds the user's data: Ctrl-C or a termination while it is made or read removes it, and the
// process still ends by that signal.
TEST_F(CLILocalStoreTest, AnInterruptedRunRemovesItsCopy)
{
    writeWatchedApp("Notes");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(AppPaths::storeFile().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; UPDATE ZWATCHEDAPP SET ZNAME = 'Held';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);

    struct sigaction before
    {};

    // With no new action given, the call only reads the current handling, to be compared after the
    // store has been opened and closed.
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &before), 0);
    {
        CLILocalStore store = CLILocalStore::open();
        ASSERT_TRUE(store.scratch());
        EXPECT_TRUE(std::filesystem::exists(*store.scratch() / std::string(CLIScratchCleanup::kOwnerFile)));
    }

    struct sigaction after
    {};

    ASSERT_EQ(::sigaction(SIGINT, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "closing gives the signal back its handling";

    for (const int ending : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(ending);
        // The statement runs in a child process, so the signal ends that one and not the test
        // program. If no copy was made, or more than one, the child exits with 0, which does not
        // count as being killed by the signal, and the test fails.
        EXPECT_EXIT(
            {
                CLILocalStore store = CLILocalStore::open();
                if (store.scratch() && scratchFolders() == 1) {
                    std::raise(ending);
                }
                std::_Exit(0);
            },
            testing::KilledBySignal(ending), "");
        // The signal ends the child before the store's destructor can run, so the folder must have
        // been removed while the signal was handled.
        EXPECT_EQ(scratchFolders(), 0);
    }
    // Closed last, because its lock is what forces each store opened above to make a copy.
    sqlite3_close(holder);
}

TEST_F(CLILocalStoreTest, CommandsWithoutPositionalWordsRefuseThemBeforeOpening)
{
    for (const auto& command : {"watchlist", "my-apps", "saved-searches"}) {
        SCOPED_TRACE(command);
        // No store was written here, so opening first would end with code 1 and "no data yet";
        // code 2 shows that the arguments are checked before that.
        const auto run = test::runCLI({command, "extra"});
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, "korvane: " + std::string(command) + " takes no arguments, only options.\n  try: korvane " +
                               command + " --json\n");
    }
    EXPECT_NO_THROW(CLICommands::rejectArguments({}, "watchlist"));
}

} // namespace
} // namespace korvane
