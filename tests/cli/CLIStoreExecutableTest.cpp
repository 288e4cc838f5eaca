#include "cli/WindowLauncher.h"
#include "models/WatchedApp.h"
#include "platform/Store.h"
#include "platform/UserDefaults.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/PriceDataHost.h"
#include "support/TempXdg.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace korvane {
namespace {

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
    const std::string command =
        environment + " " + std::string(KORVANE_EXECUTABLE) + " " + words + " 2>" + errFile.string();
    ProcessRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "could not start " << command;
        return run;
    }
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = test::readFile(errFile);
    return run;
}

class CLIStoreExecutableTest : public test::XdgTest
{
protected:
    void SetUp() override { UserDefaults::standard().set("storefrontCountry", "us"); }

    ProcessRun run(const std::string& words, const std::string& environment = "")
    {
        return runExecutable(words, xdg.root() / "stderr.txt", environment);
    }

    test::FakeStore store;
    test::ScopedEnv search{"KORVANE_SEARCH_URL", store.baseUrl()};
    test::ScopedEnv web{"KORVANE_WEB_URL", store.baseUrl()};
    test::ScopedEnv prices{"KORVANE_PRICE_DATA_URL", store.baseUrl()};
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
    EXPECT_EQ(deals[2]["trackId"], -5);

    result = run("price-history 1 -c GB");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "korvane: No published price data at changes-gb.json.gz.\n"
                          "  try: Tracked storefronts: us, gb, de, fr, ca, au, jp, it, es, nl\n");
}

TEST_F(CLIStoreExecutableTest, StoreCommandsReadARealRecordedLookup)
{
    KORVANE_REAL_FIXTURE(lookup, "lookup-mac-us.json");
    const std::int64_t trackId = nlohmann::json::parse(lookup)["results"][0]["trackId"];
    store.answer("/lookup", test::FakeReply::json(lookup));
    store.answerPrefix("/api/apps/v1/catalog/", test::FakeReply::withStatus(404));

    auto result = run("storefronts " + std::to_string(trackId) + " --json");
    ASSERT_EQ(result.code, 0) << result.err;
    const auto storefronts = nlohmann::json::parse(result.out);
    EXPECT_EQ(storefronts["trackId"], trackId);
    EXPECT_EQ(storefronts["storefronts"].size(), 10u);
    EXPECT_EQ(storefronts["storefronts"][9]["available"], true);

    result = run("compare " + std::to_string(trackId) + " 1 --json");
    ASSERT_EQ(result.code, 0) << result.err;
    const auto comparison = nlohmann::json::parse(result.out);
    EXPECT_EQ(comparison["apps"][0]["trackId"], trackId);
    EXPECT_EQ(comparison["apps"][0]["purchasesChecked"], false);
    EXPECT_EQ(comparison["missing"], nlohmann::json::array({1}));
    ASSERT_EQ(store.requestsFor("/api/apps/v1/catalog/us/apps/" + std::to_string(trackId)).size(), 1u);
    EXPECT_EQ(store.requestsFor("/api/apps/v1/catalog/us/apps/" + std::to_string(trackId))[0].queryItems.at(0).second,
              "mac");
}

// The loader's trace names every library a run maps, those opened later by hand included.
TEST_F(CLIStoreExecutableTest, CommandsMapNoQtAndTheLocalOnesNoCurl)
{
    store.answer("/lookup", test::FakeReply::json(test::readOwnFixture("cli/lookup-writer.json")));
    {
        // The local database the local read answers from.
        Store local = Store::open();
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

    const Row rows[] = {{"--version", false}, {"help", false}, {"watchlist --json", false}, {"info 1234 --json", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words);
        const auto result = run(row.words, "LD_DEBUG=libs");
        ASSERT_EQ(result.code, 0) << result.err;
        ASSERT_NE(result.err.find("calling init: "), std::string::npos) << "the loader traced the run";
        EXPECT_EQ(result.err.find("libQt6"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("libcurl.so") != std::string::npos, row.network) << result.err;
    }
}

TEST_F(CLIStoreExecutableTest, WithoutADisplayTheWindowSaysSoAndTheCommandsStillWork)
{
    const std::string headless = "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=";
    auto result = run("", headless);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string(WindowLauncher::kNoDisplayMessage) + "\n");

    result = run("", headless + " LD_DEBUG=libs");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err.find("libQt6"), std::string::npos) << "nothing of Qt is loaded to find that out";

    EXPECT_EQ(run("--version", headless).code, 0);
}

} // namespace
} // namespace korvane
