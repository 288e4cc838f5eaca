/*
 * Starts the built executable as a child process and checks what can be seen only from outside:
 * decoded price files, the libraries it maps, and how it ends when its output cannot be written or
 * there is no display. Most runs go through a shell that captures the output; runs with a broken
 * standard output are spawned directly, so that the exact ending, exit code or signal, is known.
 * The fixture's environment variables reach the child by inheritance and point it at the fake
 * store. Tests that need local data write the database first and close it before the child starts.
 */
#include "cli/WindowLauncher.h"
#include "models/WatchedApp.h"
#include "platform/Store.h"
#include "platform/UserDefaults.h"
#include "support/ChildEnvironment.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/PriceDataHost.h"
#include "support/ShellRun.h"
#include "support/TempXdg.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane {
namespace {

// The code is -1 until a run has filled it in, a value no normal exit gives.
struct ProcessRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the built executable with plain words (no quoting needed) and the test's environment, with
// the shell's variable assignments in `environment` put before it.
ProcessRun runExecutable(const std::string& words, const std::filesystem::path& errFile,
                         const std::string& environment = "")
{
    // The shell splits this line, so words and environment must not need quoting. run("--version",
    // "LD_DEBUG=libs") becomes LD_DEBUG=libs, the executable, --version and a redirection of
    // standard error into the file.
    const std::string command =
        environment + " " + std::string(KORVANE_EXECUTABLE) + " " + words + " 2>" + errFile.string();
    const test::ShellRun shell = test::ShellRun::of(command);
    ProcessRun run;
    run.code = shell.exitCode();
    run.out = shell.out;
    // Standard error goes through a file, which keeps it apart from the captured standard output.
    // It is read once the shell has ended.
    run.err = test::readFile(errFile);
    return run;
}

// Where a spawned run's standard output goes.
enum class OutputEnd
{
    fullDisk,
    closed,
    pipeWithoutReader,
};

// One of the two numbers tells the ending. A normal exit sets code and leaves signal at 0; a run
// killed by a signal sets signal and leaves code at -1.
struct EndedRun
{
    int code = -1;
    int signal = 0;
    std::string err;
};

// Runs the built executable with its standard output on `end` and standard error in `errFile`. With
// `pipeSignalIgnored`, a shell ignores SIGPIPE and the executable inherits that, as it does under
// scripts that ignore it; otherwise SIGPIPE has its default handling.
EndedRun runWithOutput(const std::vector<std::string>& words, OutputEnd end, const std::filesystem::path& errFile,
                       bool pipeSignalIgnored = false)
{
    std::vector<std::string> argv = {KORVANE_EXECUTABLE};
    if (pipeSignalIgnored) {
        // After -c and the script, the next word becomes $0 and the rest $@, so the script runs
        // the executable with its own words. exec replaces the shell and keeps the process id, so
        // waitpid reports the executable's ending and not the shell's.
        argv = {"/bin/sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\"", KORVANE_EXECUTABLE};
    }
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> pointers;
    // posix_spawn wants plain char pointers. They are taken after the last insert, because growing
    // argv would move the strings and leave the pointers dangling.
    for (auto& word : argv) {
        pointers.push_back(word.data());
    }
    // The argument list has no length; the null pointer ends it.
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int pipeEnds[2] = {-1, -1};
    switch (end) {
    case OutputEnd::fullDisk:
        // Every write to /dev/full fails with "no space left", which stands in for a full disk
        // without filling one.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case OutputEnd::closed:
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        break;
    case OutputEnd::pipeWithoutReader:
        // O_CLOEXEC keeps the child from inheriting the pipe's own descriptors. The copy that dup2
        // makes as standard output does not carry the flag, so that one survives the exec. The
        // read end is closed before the child starts, so the first write already finds no reader.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        ::close(pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        break;
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child would otherwise inherit an ignored SIGPIPE from whatever started the tests.
    // Resetting it gives each run the same start; in the shell case the reset comes first, then
    // the trap ignores the signal, and ignored signals stay ignored across exec.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    // Without this flag the signal set given above has no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    test::ChildEnvironment environment;
    // posix_spawn returns the error number itself, so 0 means the child was started.
    const int started =
        ::posix_spawn(&child, pointers.front(), &actions, &attributes, pointers.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's copy is needed only until the child has its own.
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    EndedRun run;
    int status = 0;
    // waitpid is reached only when the spawn succeeded, since child holds no process id otherwise.
    if (started != 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "could not run " << argv.front();
        return run;
    }
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.err = test::readFile(errFile);
    return run;
}

// As in the in-process tests, store must be declared before the variables that take its address.
// ScopedEnv changes this process's environment, and the children inherit it.
class CLIStoreExecutableTest : public test::XdgTest
{
protected:
    void SetUp() override { UserDefaults::standard().set("storefrontCountry", "us"); }

    ProcessRun run(const std::string& words, const std::string& environment = "")
    {
        // Each run of a test writes to the same file under its temporary root, so a result holds
        // the text of its own run and must be read before the next.
        return runExecutable(words, xdg.root() / "stderr.txt", environment);
    }

    test::FakeStore store;
    test::ScopedEnv search{"KORVANE_SEARCH_URL", store.baseUrl()};
    test::ScopedEnv web{"KORVANE_WEB_URL", store.baseUrl()};
    test::ScopedEnv prices{"KORVANE_PRICE_DATA_URL", store.baseUrl()};
    // Fixes the child's locale, since the tests compare message texts word for word.
    test::ScopedEnv lang{"LC_ALL", std::string("C.UTF-8")};
};

TEST_F(CLIStoreExecutableTest, PriceFeedCommandsAnswerFromTheGzipEncodedFile)
{
    test::PriceDataHost::serveChanges(store, "us", test::readOwnFixture("cli/changes-us.json"));
    auto result = run("price-history 1024640650 --json");
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(nlohmann::json::parse(result.out)["currentPrice"], 4.99);

    result = run("deals --json");
    ASSERT_EQ(result.code, 0) << result.err;
    const auto deals = nlohmann::json::parse(result.out)["deals"];
    ASSERT_EQ(deals.size(), 3u);
    EXPECT_EQ(deals[0]["trackId"], 77);
    EXPECT_EQ(deals[1]["trackId"], 1024640650);
    // A negative id is an ordinary entry of the feed and must come through with its sign.
    EXPECT_EQ(deals[2]["trackId"], -5);

    // -c GB is looked up in lower case, as changes-gb.json.gz. Only the us file is served, and a
    // missing file counts as not found, code 1, not as a failed request.
    result = run("price-history 1 -c GB");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "korvane: No published price data at changes-gb.json.gz.\n"
                          "  try: Tracked storefronts: us, gb, de, fr, ca, au, jp, it, es, nl\n");
}

TEST_F(CLIStoreExecutableTest, StoreCommandsReadARealRecordedLookup)
{
    KORVANE_REAL_FIXTURE(lookup, "lookup-mac-us.json");
    const std::int64_t trackId = nlohmann::json::parse(lookup)["results"][0]["trackId"];
    // Every storefront gets the same recorded reply, so all ten sell the app, up to the last one
    // at index 9.
    store.answer("/lookup", test::FakeReply::json(lookup));
    store.answerPrefix("/api/apps/v1/catalog/", test::FakeReply::withStatus(404));

    auto result = run("storefronts " + std::to_string(trackId) + " --json");
    ASSERT_EQ(result.code, 0) << result.err;
    const auto storefronts = nlohmann::json::parse(result.out);
    EXPECT_EQ(storefronts["trackId"], trackId);
    EXPECT_EQ(storefronts["storefronts"].size(), 10u);
    EXPECT_EQ(storefronts["storefronts"][9]["available"], true);

    // The recording does not hold id 1, so one run covers a found app, a missing one and a failed
    // catalog request.
    result = run("compare " + std::to_string(trackId) + " 1 --json");
    ASSERT_EQ(result.code, 3) << "the catalog failed: " << result.err;
    const auto comparison = nlohmann::json::parse(result.out);
    EXPECT_EQ(comparison["apps"][0]["trackId"], trackId);
    EXPECT_EQ(comparison["apps"][0]["purchasesChecked"], false);
    EXPECT_EQ(comparison["failures"][0]["message"], "Apple's server returned HTTP 404.");
    EXPECT_EQ(comparison["missing"], nlohmann::json::array({1}));
    ASSERT_EQ(store.requestsFor("/api/apps/v1/catalog/us/apps/" + std::to_string(trackId)).size(), 1u);
    // No -p was given; the platform asked for is the one that fits the recorded Mac app.
    EXPECT_EQ(store.requestsFor("/api/apps/v1/catalog/us/apps/" + std::to_string(trackId))[0].queryItems.at(0).second,
              "mac");
}

// The loader's trace names every library a run maps, those opened later by hand included.
TEST_F(CLIStoreExecutableTest, CommandsMapNoQtAndTheLocalOnesNoCurl)
{
    store.answer("/lookup", test::FakeReply::json(test::readOwnFixture("cli/lookup-writer.json")));
    store.answer("/api/apps/v1/catalog/us/apps/1234",
                 test::FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
    {
        // The local database the local read answers from.
        Store local = Store::open();
        // The id is the one the lookup and catalog replies above are set up for. The block ends
        // before the first run, so the database is closed when the child opens it.
        ITunesApp app;
        app.trackId = 1234;
        WatchedApp watched(app, Platform::mac, "us");
        local.mainContext().insert(watched);
        local.mainContext().save();
    }

    struct Row
    {
        std::string words;
        bool network;
    };

    // The flag says whether the command asks the store, and with that whether libcurl may be
    // mapped.
    const Row rows[] = {{"--version", false}, {"help", false}, {"watchlist --json", false}, {"info 1234 --json", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words);
        const auto result = run(row.words, "LD_DEBUG=libs");
        ASSERT_EQ(result.code, 0) << result.err;
        // Guards the two checks below: without a trace in the output, "libQt6 not found" would
        // pass and prove nothing.
        ASSERT_NE(result.err.find("calling init: "), std::string::npos) << "the loader traced the run";
        EXPECT_EQ(result.err.find("libQt6"), std::string::npos) << result.err;
        // Works both ways: a local command that maps libcurl fails the test, and so does a network
        // command that does not.
        EXPECT_EQ(result.err.find("libcurl.so") != std::string::npos, row.network) << result.err;
    }
}

// A script must never take a lost answer for success: a full disk, a closed standard output or a pipe
// nobody reads fails the run with exit code 3 and the reason on standard error.
TEST_F(CLIStoreExecutableTest, AnAnswerThatCannotBeWrittenFailsTheRun)
{
    store.answer("/search", test::FakeReply::json(test::readOwnFixture("cli/search-notes.json")));
    // The catalog knows none of the results.
    store.answerPrefix("/api/apps/v1/catalog/", test::FakeReply::json(R"({"data":[]})"));
    {
        // The watchlist rows need an entry to print. The block closes the database before the runs
        // begin.
        Store local = Store::open();
        ITunesApp app;
        app.trackId = 1234;
        app.trackName = "Notes";
        WatchedApp watched(app, Platform::mac, "us");
        local.mainContext().insert(watched);
        local.mainContext().save();
    }
    // The endings are the system's texts for ENOSPC, EBADF and EPIPE, in the C.UTF-8 locale the
    // fixture sets.
    const std::string fullDisk = "Could not write to standard output: No space left on device.";
    const std::string closed = "Could not write to standard output: Bad file descriptor.";
    const std::string broken = "Could not write to standard output: Broken pipe.";

    struct Row
    {
        std::vector<std::string> words;
        OutputEnd end;
        bool pipeSignalIgnored;
        std::string message;
    };

    // The pipe row ignores SIGPIPE, because otherwise the signal ends the run before it can report
    // anything; that case follows after the loop. The other two endings return an error from write
    // and need no such setup.
    const std::vector<Row> rows = {
        {{"--help"}, OutputEnd::fullDisk, false, fullDisk},
        {{"watchlist"}, OutputEnd::fullDisk, false, fullDisk},
        {{"watchlist", "--json"}, OutputEnd::fullDisk, false, fullDisk},
        {{"search", "things", "--json"}, OutputEnd::closed, false, closed},
        {{"--version"}, OutputEnd::closed, false, closed},
        {{"watchlist", "--json"}, OutputEnd::pipeWithoutReader, true, broken},
    };
    for (const Row& row : rows) {
        std::string words;
        for (const auto& word : row.words) {
            words += word + " ";
        }
        SCOPED_TRACE(words);
        // A check of the row itself: the same words succeed with a normal output, so the code 3
        // below comes from the output and not from the command.
        ASSERT_EQ(run(words).code, 0) << "the same run succeeds where its answer can be written";
        const auto ended = runWithOutput(row.words, row.end, xdg.root() / "stderr.txt", row.pipeSignalIgnored);
        EXPECT_EQ(ended.code, 3) << ended.err;
        // With --json the reason comes as an error envelope, without it as one line of text. The
        // choice follows the words of the row.
        if (words.find("--json") == std::string::npos) {
            EXPECT_EQ(ended.err, "korvane: " + row.message + "\n");
        } else {
            const auto envelope = nlohmann::json::parse(ended.err);
            EXPECT_EQ(envelope["error"]["code"], "INTERNAL");
            EXPECT_EQ(envelope["error"]["message"], row.message);
        }
    }

    // A pipe nobody reads ends the run by SIGPIPE where the signal keeps its default handling.
    const auto ended = runWithOutput({"watchlist"}, OutputEnd::pipeWithoutReader, xdg.root() / "stderr.txt");
    EXPECT_EQ(ended.signal, SIGPIPE);
    // The signal ends the process at the write, so there is no message to expect.
    EXPECT_EQ(ended.err, "");
}

TEST_F(CLIStoreExecutableTest, WithoutADisplayTheWindowSaysSoAndTheCommandsStillWork)
{
    // Empty values override whatever display the test machine has.
    const std::string headless = "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=";
    // No words at all asks for the window.
    auto result = run("", headless);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string(WindowLauncher::kNoDisplayMessage) + "\n");

    // The loader's trace is added to the same run, to show that the missing display is noticed
    // before any Qt library is opened.
    result = run("", headless + " LD_DEBUG=libs");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err.find("libQt6"), std::string::npos) << "nothing of Qt is loaded to find that out";

    EXPECT_EQ(run("--version", headless).code, 0);
}

} // namespace
} // namespace korvane
