/*
 * Checks how a price alert is worded and identified, from the event that raises a notification to
 * the list record built from it. A small builder fixes the app as id 42, "Notes", so the expected
 * strings vary with kind, prices, version and purchase alone. One table sends each event through
 * its own title and body and then through an AlertRecord, whose wording differs in places. The
 * other tests pin the event id, the raw strings of the kinds, and how a record reads raw values it
 * doesn't know.
 */
#include "models/AlertRecord.h"
#include "models/PriceAlertEvent.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using Kind = PriceAlertEvent::Kind;

// Version comes before purchase, so rows about a purchase pass {} for the version. An argument
// left out stays nullopt, which the texts treat differently from an empty string.
PriceAlertEvent event(Kind kind, std::string oldText, std::string newText, std::optional<std::string> version = {},
                      std::optional<std::string> purchase = {})
{
    return PriceAlertEvent{
        42, "Notes", kind, std::move(oldText), std::move(newText), std::move(version), std::move(purchase), {}};
}

TEST(PriceAlertTextTest, NotificationAndListTextsOfEveryKind)
{
    struct Row
    {
        std::string name;
        PriceAlertEvent event;
        std::string title, body, listTitle, listDetail;
    };

    // Notification and list wording are pinned apart: the free body ends in a full stop, while the
    // list detail doesn't. A missing purchase gets a general phrase, but an empty one is used as
    // it is, hence the two spaces in "Notes:  costs more". A purchase event whose price texts are
    // both empty gets the "changed price" title and a body asking to open the app, where the list
    // detail still shows the bare arrow.
    const std::vector<Row> rows = {
        {"price drop", event(Kind::priceDrop, "4.99", "2.99"), "Notes dropped in price", "4.99 \u2192 2.99",
         "Notes dropped in price", "4.99 \u2192 2.99"},
        {"went free", event(Kind::wentFree, "1,99 \u20AC", "Free"), "Notes is now free",
         "Was 1,99 \u20AC \u2014 now free.", "Notes became free", "Was 1,99 \u20AC \u2014 now free"},
        {"target", event(Kind::targetReached, "4.99", "0.99"), "Notes hit your target price", "4.99 \u2192 0.99",
         "Notes hit your target price", "4.99 \u2192 0.99"},
        {"version", event(Kind::newVersion, "", "", "2.1"), "Notes was updated", "Version 2.1 is now available.",
         "Notes was updated", "Version 2.1"},
        {"version unknown", event(Kind::newVersion, "", ""), "Notes was updated", "A new version is available.",
         "Notes was updated", "New version available"},
        {"purchase drop", event(Kind::purchaseDrop, "4.99", "2.99", {}, "Pro"), "Notes: Pro is cheaper",
         "4.99 \u2192 2.99", "Pro is cheaper in Notes", "4.99 \u2192 2.99"},
        {"purchase drop unnamed", event(Kind::purchaseDrop, "4.99", "2.99"), "Notes: In-app purchase is cheaper",
         "4.99 \u2192 2.99", "An in-app purchase is cheaper in Notes", "4.99 \u2192 2.99"},
        {"purchase rise unnamed", event(Kind::purchaseRise, "1", "2"), "Notes: In-app purchase costs more",
         "1 \u2192 2", "An in-app purchase costs more in Notes", "1 \u2192 2"},
        {"purchase rise named empty", event(Kind::purchaseRise, "1", "2", {}, ""), "Notes:  costs more", "1 \u2192 2",
         " costs more in Notes", "1 \u2192 2"},
        {"folded", event(Kind::purchaseRise, "", "", {}, "3 in-app purchases"),
         "Notes: 3 in-app purchases changed price", "Open Korvane to see the new prices.",
         "3 in-app purchases costs more in Notes", " \u2192 "},
        {"folded unnamed", event(Kind::purchaseDrop, "", ""), "Notes: In-app purchases changed price",
         "Open Korvane to see the new prices.", "An in-app purchase is cheaper in Notes", " \u2192 "},
        {"price drop without old text", event(Kind::priceDrop, "", "Free"), "Notes dropped in price", " \u2192 Free",
         "Notes dropped in price", " \u2192 Free"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.event.title(), row.title);
        EXPECT_EQ(row.event.body(), row.body);
        AlertRecord record(row.event, "us", Platform::mac, std::nullopt);
        EXPECT_EQ(record.title(), row.listTitle);
        EXPECT_EQ(record.detailText(), row.listDetail);
    }
}

TEST(PriceAlertTextTest, EventIdsAndKindRawValues)
{
    // The id joins app id, purchase, new text and kind with hyphens. Without a purchase its place
    // stays empty, which gives the double hyphen in "42--Free-wentFree".
    EXPECT_EQ(event(Kind::wentFree, "4.99", "Free").id(), "42--Free-wentFree");
    EXPECT_EQ(event(Kind::purchaseDrop, "4.99", "2.99", {}, "Pro").id(), "42-Pro-2.99-purchaseDrop");
    // The old text is not part of the id, so 4.99 to 2.99 and 3.99 to 2.99 count as the same
    // event.
    EXPECT_EQ(event(Kind::priceDrop, "4.99", "2.99").id(), event(Kind::priceDrop, "3.99", "2.99").id());

    EXPECT_EQ(alertKindFromRaw("wentFree"), Kind::wentFree);
    // Raw kinds match by exact case, and an unknown or empty string gives nothing instead of a
    // default. The fallback belongs to AlertRecord.
    EXPECT_FALSE(alertKindFromRaw("WentFree"));
    EXPECT_FALSE(alertKindFromRaw(""));
    for (Kind kind : {Kind::priceDrop, Kind::wentFree, Kind::targetReached, Kind::newVersion, Kind::purchaseDrop,
                      Kind::purchaseRise}) {
        EXPECT_EQ(alertKindFromRaw(rawValue(kind)), kind);
    }
}

TEST(PriceAlertTextTest, AnAlertRecordCopiesItsEventAndReadsUnknownKindsAsPriceDrops)
{
    const Date now = Date::fromReferenceTime(700'000'000);
    // The time is passed in so that the date can be compared exactly.
    AlertRecord record(event(Kind::newVersion, "", "", "2.1"), "gb", Platform::ipad, "https://img.example/a.png", now);
    EXPECT_EQ(record.kindRaw, "newVersion");
    EXPECT_EQ(record.platformRaw, "ipad");
    EXPECT_EQ(record.country, "gb");
    EXPECT_EQ(record.date, now);
    EXPECT_FALSE(record.isRead);
    EXPECT_TRUE(record.artworkURL());

    // The record began as newVersion, so priceDrop here can come only from reading the changed
    // kindRaw again. The title follows the same fallback.
    for (std::string raw : {"", "PriceDrop", "somethingElse"}) {
        SCOPED_TRACE(raw);
        record.kindRaw = raw;
        EXPECT_EQ(record.kind(), Kind::priceDrop);
        EXPECT_EQ(record.title(), "Notes dropped in price");
    }
    // The record was made for ipad, so mac is the fallback for an unknown platform and not a
    // leftover value.
    record.platformRaw = "watch";
    EXPECT_EQ(record.platform(), Platform::mac);
}

} // namespace
} // namespace korvane
