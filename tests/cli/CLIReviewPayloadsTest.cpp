/*
 * Checks how the payload types of the reviews and storefronts commands turn ready-made values into
 * text and JSON, with no server or store involved. The two helpers build the input, which then
 * goes either to a static text function or into a payload whose toJson is compared key by key.
 * Text leaves out what it has no value for, while in JSON some keys stay as empty arrays and
 * others vanish, and the tests pin down which.
 */
#include "cli/CLIReviewsPayload.h"
#include "cli/CLIStorefrontsPayload.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

// The title doubles as the ID, so the JSON test expects "T" for both. The country is fixed at us,
// even for a review put in a gb group.
CLIReview review(std::string title, int rating, std::string author, std::optional<std::string> date, std::string body)
{
    CLIReview made;
    made.id = title;
    made.country = "us";
    made.title = std::move(title);
    made.rating = rating;
    made.author = std::move(author);
    made.date = std::move(date);
    made.body = std::move(body);
    return made;
}

CLIReviewsPayload::Storefront group(std::string country, std::int64_t fetched, std::vector<CLIReview> reviews)
{
    // Counted before the list is moved away. fetched is how many reviews were read and count how
    // many are left to show, as in "1 of 20".
    const auto count = static_cast<std::int64_t>(reviews.size());
    return {std::move(country), fetched, count, std::move(reviews)};
}

TEST(CLIReviewsPayloadTest, TextGroupsReviewsByStorefront)
{
    auto lost =
        review("Lost my files", 1, "Another Reviewer", "2024-04-28T10:00:00Z", "The sync removed half of my library.");
    lost.developerResponse = "Sorry to hear that; please write to us so we can restore it.";
    const auto groups = std::vector{group("us", 20,
                                          {review("Crashes on launch", 1, "A Reviewer", "2024-05-02T08:00:00Z",
                                                  "Every start ends in a crash since the update.")}),
                                    group("gb", 20, {lost})};
    // The arguments after the groups are the total read, the storefronts that could not be read
    // and those whose recent feed was empty. The headings take the group's country, not the
    // review's, so the second one says GB.
    EXPECT_EQ(CLIReviewsPayload::text(groups, 40, {}, {}),
              "2 of 40 reviews\n"
              "\n"
              "\xE2\x80\x94 US (1 of 20) \xE2\x80\x94\n"
              "\n"
              "\xE2\x98\x85\xE2\x98\x86\xE2\x98\x86\xE2\x98\x86\xE2\x98\x86  Crashes on launch\n"
              "  A Reviewer, 2024-05-02\n"
              "  Every start ends in a crash since the update.\n"
              "\n"
              "\xE2\x80\x94 GB (1 of 20) \xE2\x80\x94\n"
              "\n"
              "\xE2\x98\x85\xE2\x98\x86\xE2\x98\x86\xE2\x98\x86\xE2\x98\x86  Lost my files\n"
              "  Another Reviewer, 2024-04-28\n"
              "  The sync removed half of my library.\n"
              "  Developer:\n"
              "    Sorry to hear that; please write to us so we can restore it.");
}

TEST(CLIReviewsPayloadTest, TextExplainsWhatWasNotReturned)
{
    // An empty group has two meanings, told apart by the number read: 40 read means the filter
    // dropped them all, 0 read means there are none.
    EXPECT_EQ(CLIReviewsPayload::text({group("us", 40, {})}, 40, {}, {}),
              "None of the 40 reviews read match that filter.");
    EXPECT_EQ(CLIReviewsPayload::text({group("us", 0, {})}, 0, {}, {}),
              "No reviews published for this app in this storefront.");
    // Two groups change the wording to "any of those storefronts". The unread gb is named, but the
    // empty feed of us is not, since no review is shown that came from elsewhere.
    EXPECT_EQ(CLIReviewsPayload::text({group("us", 0, {}), group("gb", 0, {})}, 0, {"gb"}, {"us"}),
              "No reviews published for this app in any of those storefronts.\ngb could not be read.");

    // Without a date the author stands alone. The blank line in the body is dropped and the run of
    // spaces shrinks to one.
    auto edited = review("Great tool", 4, "Fan", std::nullopt, "Works.\n\nReally   well.");
    edited.edited = true;
    edited.appVersion = "2.1";
    // Two groups were passed, so us keeps its heading although de has nothing to show and gets
    // none.
    EXPECT_EQ(CLIReviewsPayload::text({group("us", 1, {edited}), group("de", 3, {})}, 4, {"fr"}, {"us", "de"}),
              "1 of 4 reviews\n"
              "Apple's recent-reviews feed was empty for us, de; those came from the default source, without "
              "versions.\n"
              "Not read: fr\n"
              "\n"
              "\xE2\x80\x94 US (1 of 1) \xE2\x80\x94\n"
              "\n"
              "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x86  Great tool  [v2.1] (edited)\n"
              "  Fan\n"
              "  Works.\n"
              "  Really well.");
    // A single group has no heading, and "1 review" has no "of" because all that was read is
    // shown. The body of 100 characters stays on one line.
    const auto five = review("Best", 5, "A", std::nullopt, std::string(100, 'x'));
    EXPECT_EQ(CLIReviewsPayload::text({group("us", 1, {five})}, 1, {}, {}),
              "1 review\n\n\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85  Best\n  A\n  " +
                  std::string(100, 'x'));
}

TEST(CLIReviewsPayloadTest, JsonHasReviewsForOneStorefrontAndGroupsForMore)
{
    CLIReviewsPayload one;
    one.trackId = 1;
    one.platform = "mac";
    one.countries = {"us"};
    one.reviews = std::vector{review("T", 3, "A", std::nullopt, "B")};
    auto json = one.toJson();
    EXPECT_TRUE(json.contains("reviews"));
    // reviews and storefronts exclude each other. An empty feedEmpty is left out, whereas an empty
    // unavailable is written as an array.
    EXPECT_FALSE(json.contains("storefronts") || json.contains("feedEmpty"));
    EXPECT_EQ(json["unavailable"], nlohmann::json::array());
    // The whole object is compared, so an added key would fail: a missing date, version or
    // developer response must leave no null behind, while edited is written even when false.
    EXPECT_EQ(json["reviews"][0], (nlohmann::json{{"id", "T"},
                                                  {"country", "us"},
                                                  {"title", "T"},
                                                  {"body", "B"},
                                                  {"rating", 3},
                                                  {"author", "A"},
                                                  {"edited", false}}));

    CLIReviewsPayload many = one;
    // many is a copy of one, so reviews has to be reset or both forms would be set at once.
    many.reviews.reset();
    many.storefronts = std::vector{group("us", 20, {}), group("gb", 20, {})};
    many.feedEmpty = {"gb"};
    json = many.toJson();
    EXPECT_FALSE(json.contains("reviews"));
    EXPECT_EQ(json["storefronts"][1],
              (nlohmann::json{{"country", "gb"}, {"fetched", 20}, {"count", 0}, {"reviews", nlohmann::json::array()}}));
    EXPECT_EQ(json["feedEmpty"], nlohmann::json::array({"gb"}));
}

TEST(CLIStorefrontsPayloadTest, ListsEachStorefrontWithItsPrice)
{
    // gb has a number but no formatted price and prints a dash, as text does not format the number
    // itself. jp and de are both marked unavailable; the error text alone makes de "could not be
    // asked" instead of "not sold here".
    const std::vector<CLIStorefrontPrice> prices = {{"us", true, 4.99, "$4.99", "USD", std::nullopt},
                                                    {"gb", true, 4.99, std::nullopt, "GBP", std::nullopt},
                                                    {"jp", false, {}, {}, {}, std::nullopt},
                                                    {"de", false, {}, {}, {}, "Apple's server returned HTTP 503."}};
    EXPECT_EQ(CLIStorefrontsPayload::text(1, "Example Editor", prices),
              "Example Editor\n\nUS    $4.99\nGB    \xE2\x80\x94\nJP    not sold here\nDE    could not be asked");
    // With no name the track ID is the heading, and with no prices nothing follows it.
    EXPECT_EQ(CLIStorefrontsPayload::text(1, std::nullopt, {}), "1\n");

    const CLIStorefrontsPayload payload{1, std::nullopt, prices};
    const auto json = payload.toJson();
    EXPECT_FALSE(json.contains("name"));
    EXPECT_EQ(json["storefronts"][2], (nlohmann::json{{"country", "jp"}, {"available", false}}));
    EXPECT_EQ(json["storefronts"][3],
              (nlohmann::json{{"country", "de"}, {"error", "Apple's server returned HTTP 503."}}))
        << "a storefront that could not be asked says nothing of availability";
}

} // namespace
} // namespace korvane
