#include "services/ReviewExporter.h"
#include "support/Fixtures.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

Date at(const char* iso)
{
    return *parseIso8601(iso);
}

AppReview review(std::string id, int rating, std::string title, std::string body)
{
    AppReview made;
    made.id = std::move(id);
    made.rating = rating;
    made.title = std::move(title);
    made.body = std::move(body);
    made.userName = "reviewer";
    return made;
}

/// The worked example: rating 4, title Great, user sam, 5 March 2024, edited, a two-line response.
AppReview workedExample()
{
    AppReview made = review("1", 4, "Great", "Works well.");
    made.userName = "sam";
    made.date = at("2024-03-05T14:22:10Z");
    made.isEdited = true;
    made.developerResponse = "Thanks!\nMore soon.";
    return made;
}

/// One review per rule worth writing down: missing and empty fields, quoting, "/", ratings outside
/// the catalog's range, a three-line response and a date near midnight.
std::vector<AppReview> edgeCases()
{
    AppReview untitled = review("2", 5, "", "No title, no date, \"quoted\" words.");
    untitled.developerResponse = "";
    AppReview quoted = review("3", 1, "Fast, cheap", "Line one\nline two");
    quoted.userName = "a/b";
    quoted.date = at("2024-03-06T02:30:00Z");
    quoted.developerResponse = "One\nTwo\nThree";
    AppReview outOfRange = review("4", 7, "Too many stars", "Carriage\rreturn alone");
    outOfRange.date = at("2023-12-31T23:59:59Z");
    AppReview belowRange = review("5", -1, "No stars", "See https://example.com/x");
    belowRange.isEdited = true;
    return {untitled, quoted, outOfRange, belowRange};
}

std::string golden(const char* name)
{
    return test::readOwnFixture(std::string("reviews/") + name);
}

TEST(ReviewExportFormatsTest, WritesEveryFormatAsItsGoldenFile)
{
    // Los Angeles puts the near-midnight review on the day before its UTC date in Markdown.
    const test::LocaleGuard locale("en_US.UTF-8", "America/Los_Angeles");
    const std::vector<AppReview> example = {workedExample()};
    const std::vector<AppReview> edges = edgeCases();

    EXPECT_EQ(ReviewExporter::markdown(example, "Foo", 2), golden("worked-example.md"));
    EXPECT_EQ(ReviewExporter::csv(example), golden("worked-example.csv"));
    EXPECT_EQ(ReviewExporter::json(example), golden("worked-example.json"));
    EXPECT_EQ(ReviewExporter::markdown(edges, "Edge/Cases", 3), golden("edge-cases.md"));
    EXPECT_EQ(ReviewExporter::csv(edges), golden("edge-cases.csv"));
    EXPECT_EQ(ReviewExporter::json(edges), golden("edge-cases.json"));
    EXPECT_EQ(ReviewExporter::markdown({}, "Empty", 2), golden("empty.md"));
    EXPECT_EQ(ReviewExporter::csv({}), golden("empty.csv"));
    EXPECT_EQ(ReviewExporter::json({}), golden("empty.json"));
}

TEST(ReviewExportFormatsTest, TextThatIsNotUtf8GivesAnEmptyJsonArray)
{
    EXPECT_EQ(ReviewExporter::json({review("1", 3, "bad \xff byte", "")}), "[]");
}

} // namespace
} // namespace korvane
