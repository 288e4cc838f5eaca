/*
 * Runs the versions command against canned store replies and checks its exit code, text and JSON.
 * A test describes releases by age, answer() turns them into a catalog reply next to a lookup
 * reply, and runCLI then goes through both, so replies must be set before the run. A later reply
 * for a path replaces the earlier one, which the loops and error cases rely on. One suite builds
 * the payload directly, because counting calendar days needs a chosen present moment. Exit code 0
 * means releases were listed, 1 nothing found, 2 a malformed call, 3 an unusable reply.
 */
#include "StoreCommandFixture.h"
#include "cli/CLIAppDetail.h"
#include "cli/CLIVersionsPayload.h"
#include "models/MaintenanceHealth.h"
#include "support/ClockJumps.h"

namespace korvane {
namespace {

using test::FakeReply;
using test::runCLI;

struct Release
{
    std::string version;
    // Fractions are allowed, and a negative value dates the release after now: -0.5 lands twelve
    // hours ahead.
    double daysAgo;
    std::string notes;
};

// A catalog detail record whose version history holds the releases, dated relative to now.
std::string history(const std::vector<Release>& releases)
{
    nlohmann::json list = nlohmann::json::array();
    // Read once, so the gaps between releases follow from their daysAgo alone and do not drift
    // while the loop runs.
    const Date now = Date::now();
    for (const auto& release : releases) {
        nlohmann::json entry = {{"versionDisplay", release.version},
                                {"releaseDate", formatIso8601(now.addingSeconds(-release.daysAgo * kSecondsPerDay))}};
        // An empty string leaves the key out, which is a different case from notes made of white
        // space; those are sent as they are.
        if (!release.notes.empty()) {
            entry["releaseNotes"] = release.notes;
        }
        list.push_back(entry);
    }
    // The extra brace level around the id and attributes pairs makes data an array holding one
    // object. Without it the library would build a plain object there.
    return nlohmann::json(
               {{"data",
                 {{{"id", "555"}, {"attributes", {{"platformAttributes", {{"ios", {{"versionHistory", list}}}}}}}}}}})
        .dump();
}

class CLIVersionsCommandTest : public test::StoreCommandTest
{
protected:
    // A run without -c asks for the us storefront, and 555 must agree with the ID in history() and
    // in the command's words.
    const std::string detailPath = "/api/apps/v1/catalog/us/apps/555";

    void answer(const std::vector<Release>& releases)
    {
        store.answer("/lookup", cliFixture("lookup-pad.json"));
        store.answer(detailPath, FakeReply::json(history(releases)));
    }
};

// The releases arrive as 1.0, 1.2, 1.1, so the newest-first order has to come from the command. In
// order of date the gaps are 41 - 30 = 11 and 30 - 1.04 = 28.96 days; the median of two is their
// mean, 19.98, reported as 20.
TEST_F(CLIVersionsCommandTest, NewestFirstWithFiguresAndVerdict)
{
    // Long enough to run into the eight-line limit that the text answer puts on notes.
    const std::string longNotes = [] {
        std::string text;
        for (int i = 0; i < 120; ++i) {
            text += "word" + std::to_string(i) + " ";
        }
        return text;
    }();
    // 1.0 has no notes key at all, while 1.1 has notes of white space only, which the text answer
    // must treat as none.
    answer({{"1.0", 41, ""}, {"1.2", 1.04, " \n" + longNotes + "\n"}, {"1.1", 30, " \n\t "}});
    auto run = runCLI({"versions", "555", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(queryItem(store.requestsFor(detailPath).at(0), "platform"), "ipad") << "an iPhone app's record";
    auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["platform"], "iphone");
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the c
    // of "code" would join the escape.
    EXPECT_EQ(json["name"], "\xC3\x9Cn\xC3\xAF"
                            "code Pad!");
    EXPECT_EQ(json["total"], 3);
    EXPECT_EQ(json["capped"], false);
    EXPECT_EQ(json["count"], 3);
    EXPECT_EQ(json["daysSinceLastRelease"], 1);
    EXPECT_EQ(json["medianDaysBetweenReleases"], 20);
    EXPECT_EQ(
        json["maintenance"],
        nlohmann::json({{"status", "active"}, {"summary", "3 updates in the last year"}, {"updatesLastYear", 3}}));
    EXPECT_EQ(json["versions"][0]["version"], "1.2");
    EXPECT_EQ(json["versions"][2]["version"], "1.0");
    EXPECT_FALSE(json["versions"][2].contains("releaseNotes"));

    // The limit shortens the list but not the figures: the head still reports three releases and
    // the gap of 20 days.
    run = runCLI({"versions", "555", "-n", "2"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string head = "\xC3\x9Cn\xC3\xAF"
                             "code Pad!\niphone, us\n\n"
                             "Maintenance   3 updates in the last year\n"
                             "Last release  1 day ago\n"
                             "Usual gap     20 days between releases\n"
                             "Releases      3\n\n1.2  ";
    EXPECT_TRUE(run.out.starts_with(head)) << run.out;
    // Nine line breaks are not counted as notes: eight in the head and the one that ends the 1.2
    // line after its date.
    const auto noteLines = std::count(run.out.begin(), run.out.end(), '\n') - 9;
    EXPECT_EQ(noteLines, 8 + 2) << "eight note lines, then the blank line and the second release\n" << run.out;
    EXPECT_EQ(run.out.find("1.0  "), std::string::npos) << "only the first two are listed";
    EXPECT_TRUE(
        run.out.ends_with("\n\n1.1  " + CLIAppDetail::dateText(Date::now().addingSeconds(-30 * kSecondsPerDay)) + "\n"))
        << run.out;
}

// Every release a reply holds counts for the total and the usual gap, also beyond the catalog's usual 25.
TEST_F(CLIVersionsCommandTest, TwentyFiveReleasesOrMoreAreCapped)
{
    struct Row
    {
        int inReply;
        // Numbering starts at 1.0, so 25 releases end at 1.24 and 60 at 1.59.
        std::string oldest;
        // Sixty releases have 59 gaps, 24 of ten days and 35 of thirty, so the middle one is 30.
        // Figures taken from the newest 25 alone would give 10.
        std::int64_t median;
    };

    // Ten days between the newest 25 releases, thirty between the older ones.
    for (const Row& row : {Row{25, "1.24", 10}, Row{60, "1.59", 30}}) {
        SCOPED_TRACE(row.inReply);
        std::vector<Release> releases;
        // 400 days is a little over 13 months, which leads to the stale verdict and the month
        // count checked below.
        double daysAgo = 400;
        for (int i = 0; i < row.inReply; ++i) {
            releases.push_back({"1." + std::to_string(i), daysAgo, ""});
            // Indexes 0 to 23 make the 24 ten-day gaps between the first 25 releases.
            daysAgo += i < 24 ? 10 : 30;
        }
        answer(releases);
        auto run = runCLI({"versions", "555", "-p", "ipad", "--limit", "200", "--json"});
        ASSERT_EQ(run.code, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["platform"], "ipad");
        EXPECT_EQ(json["total"], row.inReply);
        EXPECT_EQ(json["capped"], true);
        EXPECT_EQ(json["count"], row.inReply);
        EXPECT_EQ(json["versions"].back()["version"], row.oldest);
        EXPECT_EQ(json["medianDaysBetweenReleases"], row.median);
        EXPECT_EQ(
            json["maintenance"],
            nlohmann::json({{"status", "stale"}, {"summary", "No update in 13 months"}, {"monthsSinceUpdate", 13}}));
        run = runCLI({"versions", "555", "--limit", "3"});
        EXPECT_NE(run.out.find("\nReleases      " + std::to_string(row.inReply) +
                               " returned (Apple's limit; older ones exist)\n"),
                  std::string::npos)
            << run.out;
        // With numbering from 1.0, a limit of three ends at 1.2, so 1.3 is the first that must be
        // missing.
        EXPECT_EQ(run.out.find("\n1.3  "), std::string::npos) << "only the limit is listed";
    }
}

// The catalog gives a release day without a time: it is that day wherever the user is; a release
// given with its time is the local day of that moment.
TEST_F(CLIVersionsCommandTest, AReleaseDayIsThatDayInEveryZone)
{
    struct Row
    {
        const char* zone;
        const char* momentDay;
    };

    // 02:00 UTC is 22:30 on Nov 19 in St. John's, three and a half hours behind, and 16:00 on Nov
    // 20 in Kiritimati, fourteen hours ahead.
    const Row rows[] = {
        {"America/St_Johns", "Nov 19, 2026"},
        {"UTC", "Nov 20, 2026"},
        {"Pacific/Kiritimati", "Nov 20, 2026"},
    };
    const std::string releases = R"({"data":[{"id":"555","attributes":{"platformAttributes":{"ios":{
        "versionHistory":[{"versionDisplay":"3.2","releaseDate":"2026-12-01"},
                          {"versionDisplay":"3.1","releaseDate":"2026-11-20T02:00:00Z"}]}}}}]})";
    store.answer("/lookup", cliFixture("lookup-pad.json"));
    store.answer(detailPath, FakeReply::json(releases));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        // Has to be in place before both runs, since each of them renders its dates in the row's
        // zone.
        const test::LocaleGuard zone("en_US.UTF-8", row.zone);
        auto run = runCLI({"versions", "555"});
        ASSERT_EQ(run.code, 0) << run.err;
        // Treating the day as midnight UTC and converting it would print Nov 30 in St. John's.
        EXPECT_NE(run.out.find("\n3.2  Dec 1, 2026\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("\n3.1  ") + row.momentDay + "\n"), std::string::npos) << run.out;
        run = runCLI({"versions", "555", "--json"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out)["versions"][0]["releaseDate"], "2026-12-01T00:00:00Z");
    }
}

// "Last release N days ago" counts the days of the user's calendar from the release day to today.
TEST(CLIVersionsPayloadTest, DaysSinceTheLastReleaseAreCalendarDaysOfTheUsersZone)
{
    // The same moment can fall on different days: 06:43 UTC is 03:13 on Dec 18 in St. John's but
    // 22:43 on Dec 17 in Los Angeles, hence 28 and 27.
    struct Row
    {
        const char* zone;
        const char* now;
        std::int64_t days;
    };

    // Released on 2026-11-20, a day given without a time.
    const Row rows[] = {
        {"America/St_Johns", "2026-12-18T02:00:00Z", 27}, // still Dec 17 there
        {"UTC", "2026-12-18T02:00:00Z", 28},
        {"Pacific/Kiritimati", "2026-12-18T02:00:00Z", 28},
        {"America/St_Johns", "2026-12-18T06:43:00Z", 28},
        {"America/Los_Angeles", "2026-12-18T06:43:00Z", 27},
        {"UTC", "2026-12-18T23:30:00Z", 28},
        {"Pacific/Kiritimati", "2026-12-18T23:30:00Z", 29}, // already Dec 19 there
        {"America/St_Johns", "2026-11-20T01:00:00Z", 0},    // released tomorrow there: today
    };
    ITunesApp app;
    app.trackId = 555;
    app.trackName = "Day";
    const std::vector<VersionEntry> releases = {{"2.0", parseUtcDay("2026-11-20").value(), std::nullopt},
                                                {"1.0", parseUtcDay("2026-10-01").value(), std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " at " + row.now);
        const test::LocaleGuard zone("en_US.UTF-8", row.zone);
        const CLIVersionsPayload payload(app, "mac", "us", releases, MaintenanceHealth::unknown(), 10,
                                         parseIso8601(row.now).value());
        // The count does not go below zero: in the last row the local day is Nov 19, one before
        // the release.
        EXPECT_EQ(payload.daysSinceLastRelease, row.days);
    }
}

// A release dated after now, by a clock behind the store's, was released now.
TEST_F(CLIVersionsCommandTest, AReleaseAfterNowWasReleasedNow)
{
    for (const auto& jump : test::kClockJumps) {
        SCOPED_TRACE(jump.name);
        // The negated value makes daysAgo negative and history() negates it again, so the release
        // lands aheadSeconds after now.
        answer({{"1.1", -jump.aheadSeconds / kSecondsPerDay, ""}, {"1.0", 40, ""}});
        auto run = runCLI({"versions", "555", "--json"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out)["daysSinceLastRelease"], 0);
        run = runCLI({"versions", "555"});
        EXPECT_NE(run.out.find("\nLast release  0 days ago\n"), std::string::npos) << run.out;
    }
}

TEST_F(CLIVersionsCommandTest, NoReleasesAndErrorTable)
{
    // A readable record with an empty history is an answer, not a failure: the JSON is still
    // printed, with the day count left out rather than set to 0.
    answer({});
    auto run = runCLI({"versions", "555", "--json"});
    EXPECT_EQ(run.code, 1);
    auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["total"], 0);
    EXPECT_FALSE(json.contains("daysSinceLastRelease"));
    EXPECT_EQ(json["maintenance"]["status"], "unknown");

    const std::string usage = "korvane: versions needs one numeric track ID.\n"
                              "  try: korvane versions 1024640650 --json\n  try: korvane search <name> --json\n";
    EXPECT_EQ(runCLI({"versions"}).err, usage);
    EXPECT_EQ(runCLI({"versions", "1", "2"}).err, usage);
    EXPECT_EQ(runCLI({"versions", "abc"}).code, 2);
    store.answer("/lookup", cliFixture("lookup-empty.json"));
    run = runCLI({"versions", "9", "-c", "jp"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "korvane: Nothing with ID 9 in the jp storefront.\n"
                       "  try: The app may be sold elsewhere: try --country gb, de, jp\n");
    // Puts the app back after the empty lookup; otherwise the runs below would end with exit code
    // 1 before the catalog reply mattered.
    store.answer("/lookup", cliFixture("lookup-pad.json"));
    // A catalog that answers with something else fails the command as a refusal does, never as "no releases".
    const std::vector<std::pair<FakeReply, std::string>> failures = {
        {FakeReply::withStatus(404), "korvane: Apple's server returned HTTP 404."},
        {FakeReply::html("<html>Busy</html>"), "korvane: Apple's reply could not be read.\n"},
    };
    for (const auto& [reply, message] : failures) {
        SCOPED_TRACE(message);
        store.answer(detailPath, reply);
        run = runCLI({"versions", "555"});
        EXPECT_EQ(run.code, 3);
        EXPECT_TRUE(run.err.starts_with(message)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

} // namespace
} // namespace korvane
