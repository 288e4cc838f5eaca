/*
 * Checks the OwnedApp record through its life: being built from a store record with or without an
 * installed copy, comparing versions, and being turned back into an ITunesApp. Platform and source
 * are held as raw text, and the tests change that text directly to see how unexpected values are
 * read. The file also covers two neighbouring types, the message of ScanSummary and the equality
 * and hash of InstalledApp.
 */
#include "models/OwnedApp.h"

#include "models/ScanSummary.h"
#include "support/AppRecord.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

const Date kOwnedNow = Date::fromReferenceTime(700'000'000);

ITunesApp appRecord()
{
    ITunesApp app = test::appRecord(9, "Nine", 0);
    app.version = "3.1";
    app.artistName = "Acme";
    return app;
}

TEST(OwnedAppTest, AppsAddedByHandAndScannedAppsAreFilledApart)
{
    OwnedApp manual(appRecord(), Platform::mac, "us", true, std::nullopt, kOwnedNow);
    EXPECT_EQ(manual.sourceRaw, "manual");
    EXPECT_TRUE(manual.isManual());
    // With no InstalledApp passed in, the installed fields stay absent instead of holding empty
    // text or zero.
    EXPECT_FALSE(manual.installedVersion);
    EXPECT_FALSE(manual.installedPath);
    EXPECT_FALSE(manual.installedSizeBytes);
    EXPECT_FALSE(manual.lastScannedAt);
    EXPECT_FALSE(manual.bundleId);
    EXPECT_EQ(manual.priceWhenAdded, 0.0);
    EXPECT_EQ(manual.storeVersion, "3.1");
    EXPECT_EQ(manual.sellerName, "Acme");
    // Nothing is installed, so the version line falls back to the store version.
    EXPECT_EQ(manual.versionText(), "3.1");
    EXPECT_EQ(manual.addedAt, kOwnedNow);

    InstalledApp installed{"com.acme.nine", "Nine", "1.0", "/Applications/Nine.app", 52'000'000};
    OwnedApp scanned(appRecord(), Platform::mac, "us", false, installed, kOwnedNow);
    EXPECT_EQ(scanned.sourceRaw, "scanned");
    EXPECT_FALSE(scanned.isManual());
    EXPECT_EQ(scanned.installedVersion, "1.0");
    EXPECT_EQ(scanned.installedPath, "/Applications/Nine.app");
    EXPECT_EQ(scanned.installedSizeBytes, 52'000'000);
    EXPECT_EQ(scanned.lastScannedAt, kOwnedNow);

    // The scan time depends on the version being known: without it lastScannedAt stays unset,
    // although the path and size are still copied.
    installed.version.reset();
    OwnedApp versionless(appRecord(), Platform::mac, "us", false, installed, kOwnedNow);
    EXPECT_FALSE(versionless.lastScannedAt);
    EXPECT_EQ(versionless.installedPath, "/Applications/Nine.app");
    EXPECT_EQ(versionless.installedSizeBytes, 52'000'000);
}

TEST(OwnedAppTest, UpdatesAndTheVersionLine)
{
    struct Row
    {
        std::optional<std::string> installed, store;
        bool update;
        std::string text;
    };

    // Versions are compared number by number, so 1.10 is newer than 1.9, and missing parts count
    // as zero, so 2.0 equals 2.0.0. An empty or absent version on either side never gives an
    // update, nor does an installed version ahead of the store. An empty installed version is
    // still shown as it is; only an absent one falls back to the store, and then to a dash.
    const std::vector<Row> rows = {
        {"1.9", "1.10", true, "1.9 \u2192 1.10"},
        {"2.0", "2.0.0", false, "2.0"},
        {"1.9.9", "2.0", true, "1.9.9 \u2192 2.0"},
        {"1.2", "1.2.0", false, "1.2"},
        {"", "1.0", false, ""},
        {"1.0", std::nullopt, false, "1.0"},
        {"1.0", "", false, "1.0"},
        {"1.1", "1.0", false, "1.1"},
        {std::nullopt, "4.2", false, "4.2"},
        {std::nullopt, std::nullopt, false, "\u2014"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.installed.value_or("(none)") + " / " + row.store.value_or("(none)"));
        OwnedApp app(appRecord(), Platform::mac, "us", true, std::nullopt, kOwnedNow);
        // Both fields are overwritten, even with nothing, because the constructor has already
        // filled storeVersion with 3.1.
        app.installedVersion = row.installed;
        app.storeVersion = row.store;
        EXPECT_EQ(app.hasUpdate(), row.update);
        EXPECT_EQ(app.versionText(), row.text);
    }
}

TEST(OwnedAppTest, SizeTextSourceAndPlatform)
{
    // The expected size text is written for this locale, and the guard has to stay alive until
    // sizeText has been called.
    test::LocaleGuard locale("en_US.UTF-8");
    OwnedApp app(appRecord(), Platform::ipad, "us", true, std::nullopt, kOwnedNow);
    // Absent, zero and negative sizes all give no text.
    for (std::optional<std::int64_t> size :
         {std::optional<std::int64_t>(), std::optional<std::int64_t>(0), std::optional<std::int64_t>(-5)}) {
        app.installedSizeBytes = size;
        EXPECT_FALSE(app.sizeText());
    }
    app.installedSizeBytes = 52'000'000;
    // Units are decimal: 52,000,000 / 1,000,000 = 52.
    EXPECT_EQ(app.sizeText(), "52 MB");

    // Only the exact lowercase word counts as scanned; anything else is treated as added by hand.
    app.sourceRaw = "Scanned";
    EXPECT_TRUE(app.isManual());
    EXPECT_EQ(app.asITunesApp().kind, "software");
    // The raw platform is case-sensitive too. "iPad" is not recognised and reads as mac, which
    // also changes the kind of the rebuilt record from "software" to "mac-software".
    app.platformRaw = "iPad";
    EXPECT_EQ(app.platform(), Platform::mac);
    ITunesApp back = app.asITunesApp();
    EXPECT_EQ(back.kind, "mac-software");
    // One stored seller name fills both fields.
    EXPECT_EQ(back.artistName, back.sellerName);
    EXPECT_EQ(back.price, 0.0);
    EXPECT_EQ(back.version, "3.1");
    // Values that the owned record does not supply stay absent in the rebuilt one.
    EXPECT_FALSE(back.formattedPrice);
    EXPECT_FALSE(back.artistId);
}

TEST(OwnedAppTest, ScanSummaryMessages)
{
    struct Row
    {
        ScanSummary summary;
        std::string message;
    };

    // The message uses the first number as apps scanned, the third as added and the fourth as
    // refreshed, then the sizes of the two lists; the second number does not appear. Parts that
    // are zero are left out, and "nothing new" needs both added and refreshed to be zero. A scan
    // of zero apps replaces the whole message, unless some bundles could not be read.
    const std::vector<Row> rows = {
        {{0, 4, 2, 1, {"X"}, {}}, "No applications found in that folder."},
        {{3, 3, 0, 0, {}, {}}, "Scanned 3 apps \u00B7 nothing new"},
        {{3, 2, 1, 1, {"X"}, {}}, "Scanned 3 apps \u00B7 added 1 \u00B7 refreshed 1 \u00B7 1 not on the App Store"},
        {{12, 10, 3, 0, {"X", "Y"}, {}}, "Scanned 12 apps \u00B7 added 3 \u00B7 2 not on the App Store"},
        {{5, 5, 0, 5, {}, {}}, "Scanned 5 apps \u00B7 refreshed 5"},
        {{1, 0, 0, 0, {"X"}, {}}, "Scanned 1 app \u00B7 1 not on the App Store \u00B7 nothing new"},
        {{1200, 0, 1000, 0, {}, {}}, "Scanned 1200 apps \u00B7 added 1000"},
        // The bundles whose Info.plist could not be read are counted apart, never as scanned.
        {{0, 0, 0, 0, {}, {"Things.app/Contents/Info.plist: Input/output error"}},
         "Scanned 0 apps \u00B7 nothing new \u00B7 1 couldn't be read"},
        {{3, 3, 0, 3, {}, {"a: b", "c: d"}}, "Scanned 3 apps \u00B7 refreshed 3 \u00B7 2 couldn't be read"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(row.summary.message(), row.message);
    }
}

TEST(OwnedAppTest, InstalledAppsCompareAndHashByEveryField)
{
    InstalledApp a{"com.acme", "Acme", std::nullopt, "/A.app", std::nullopt};
    InstalledApp b = a;
    EXPECT_EQ(a, b);
    // Equal values must hash alike for use in hashed containers. The reverse is not checked below,
    // since unequal values may share a hash.
    EXPECT_EQ(std::hash<InstalledApp>{}(a), std::hash<InstalledApp>{}(b));
    // A size of zero is a known value and differs from an absent one.
    b.sizeBytes = 0;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace korvane
