/*
 * Runs MyAppsService against a fake App Store, real bundle folders and a real library file, and
 * checks what scans and update checks store, report and refuse to record. Setup wires these parts
 * together and points the service at a temporary applications folder. A typical test writes
 * bundles, sets the /lookup answer, awaits scan() or checkForUpdates(), then reads the OwnedApp
 * records and the service's summary, errors and date. Failures are made with a dead address, an
 * unreadable Info.plist, a held write lock or failing table reads, and several tests then remove
 * the cause and check again.
 */
#include "app/MyAppsService.h"

#include "app/AppDefaults.h"
#include "app/StoreWorker.h"
#include "models/OwnedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "platform/TransportError.h"
#include "platform/UserDefaults.h"
#include "services/ITunesClient.h"
#include "services/ITunesError.h"
#include "support/BundleFixtures.h"
#include "support/DamagedLibrary.h"
#include "support/FakeClock.h"
#include "support/FakeStore.h"
#include "support/HeldWriteLock.h"
#include "support/QtTestMain.h"
#include "support/SaveThreads.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>

using namespace korvane;
using korvane::test::FakeReply;
using korvane::test::FakeStore;
using korvane::test::PlistFormat;

namespace {

// Runs the event loop until the task has ended, so that a test can use the coroutines of the
// service like plain calls.
void await(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// One lookup result. The texts go in unescaped, so they must hold no quotes or backslashes. The
// default kind stands for a Mac app; "software" makes the scan record the app as iphone.
std::string appJson(std::int64_t trackId, const std::string& name, const std::string& bundleId,
                    const std::string& version, const std::string& kind = "mac-software")
{
    return R"({"trackId":)" + std::to_string(trackId) + R"(,"trackName":")" + name + R"(","bundleId":")" + bundleId +
           R"(","kind":")" + kind + R"(","version":")" + version + R"(","primaryGenreName":"Productivity"})";
}

// Wraps results in a lookup answer and keeps resultCount equal to their number: two apps give
// "resultCount":2 and two objects parted by a comma, an empty list gives 0 and [].
FakeReply reply(const std::vector<std::string>& apps)
{
    std::string results;
    for (const auto& app : apps) {
        results += (results.empty() ? "" : ",") + app;
    }
    return FakeReply::json(R"({"resultCount":)" + std::to_string(apps.size()) + R"(,"results":[)" + results + "]}");
}

std::string path(const QTemporaryDir& dir, const char* name)
{
    return (std::filesystem::path(dir.path().toStdString()) / name).string();
}

// Writers give up a quarter of a second after another connection took the write lock.
Store openLibrary(const std::filesystem::path& file)
{
    Store library = Store::open(file);
    // Kept short so that a test holding the write lock sees the save fail soon.
    library.setBusyTimeout(std::chrono::milliseconds(250));
    return library;
}

/// How an update check's save fails.
enum class UnsavedUpdates
{
    /// Another program holds the write lock past the busy time-out while the installed versions are saved.
    installedWhileLocked,
    /// The same while the store's versions are saved.
    storeWhileLocked,
    /// The disk fails the read of My Apps inside the unit that saves the store's versions.
    storeOverADiskError,
};

/// How an installed Info.plist is made unreadable for every user.
enum class UnreadableInfo
{
    // Info.plist is a symbolic link to itself.
    selfLink,
    // The file ends in the middle of a tag.
    cutShort,
    folder,
    // The file is one byte over the size the scanner accepts.
    oversized,
};

// Expects the path to be free: creating the link fails when something is already there, so callers
// move or remove the real Info.plist first.
void makeUnreadable(const std::filesystem::path& info, UnreadableInfo how)
{
    switch (how) {
    case UnreadableInfo::selfLink:
        // The relative target is resolved in the link's own folder, so the link names itself and
        // opening it runs into the system's limit on links.
        std::filesystem::create_symlink("Info.plist", info);
        break;
    case UnreadableInfo::cutShort:
        std::ofstream(info) << "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier</key><str";
        break;
    case UnreadableInfo::folder:
        std::filesystem::create_directory(info);
        break;
    case UnreadableInfo::oversized:
        // Creates the empty file that resize_file() needs. Growing it to the limit plus one byte,
        // 4,194,305 for 4 MiB, makes it too large by the smallest step.
        std::ofstream{info};
        std::filesystem::resize_file(info, InstalledAppScanner::kMaxInfoPlistBytes + 1);
        break;
    }
}

// A store client on the fake store whose waits take no real time, a library and a chosen folder.
struct Setup
{
    // The order of the members matters, as they are initialized from top to bottom: the fake store
    // gives the address, the environment variable publishes it, and the client reads it from
    // there. Likewise the temporary folder comes before the paths in it, and the library before
    // its worker.
    FakeStore store;
    /// The store's address, or `searchBase` when one is given.
    std::optional<std::string> searchBase;
    // Has to stand above `client`, whose hosts are taken from the environment at the moment it is
    // built.
    test::ScopedEnv searchUrl{"KORVANE_SEARCH_URL", searchBase.value_or(store.baseUrl())};
    test::FakeClock clock;
    // Works on the fake clock, so the client's pauses cost the tests no time.
    test::FakeSleeper sleeper{&clock};
    ITunesClient client{StoreHosts::fromEnvironment(), {&clock, &sleeper, false}};
    QTemporaryDir dir;
    std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "Applications";
    AppDefaults defaults{std::filesystem::path(dir.path().toStdString()) / "defaults.json"};
    Store library = openLibrary(std::filesystem::path(dir.path().toStdString()) / "library.store");
    StoreWorker worker{library};
    // Made in the constructor's body, once the folder exists and the setting that names it is
    // stored.
    std::unique_ptr<MyAppsService> service;
    // Notes which threads save to the library. Tests clear it after their own saves on the main
    // thread, then ask whether the service saved elsewhere.
    test::SaveThreads saves{library};

    explicit Setup(std::optional<std::string> base = std::nullopt)
        : searchBase(std::move(base))
    {
        std::filesystem::create_directories(folder);
        defaults.set(SettingsKeys::applicationsFolderBookmark.key, folder.string());
        // The chooser is empty and the path "missing" is not created, so bundles are found through
        // the stored folder setting.
        service = std::make_unique<MyAppsService>(client, defaults, worker, InstalledAppScanner::FolderChooser{},
                                                  folder / "missing");
    }

    // The test's own view of the library, used to put records in and to read back what the service
    // saved.
    ModelContext& context() { return library.mainContext(); }
};

} // namespace

Q_DECLARE_METATYPE(UnsavedUpdates)
Q_DECLARE_METATYPE(UnreadableInfo)

class MyAppsServiceTest : public QObject
{
    Q_OBJECT

private slots:

    // Eight bundles are made and seven count as scanned. Three match a store record, three are
    // listed as unmatched, and neither NoId nor the copy of Alpha appears in that list.
    void aScanMatchesMergesAndSummarizes()
    {
        Setup s;
        using test::makeBundle;
        makeBundle(s.folder, "Alpha.app",
                   {{"CFBundleIdentifier", "com.a.alpha"}, {"CFBundleShortVersionString", "1.0"}});
        // Has no short version string, so its installed version comes from CFBundleVersion, "7".
        // It also covers the binary form of a property list.
        makeBundle(s.folder, "Beta.app", {{"CFBundleIdentifier", "com.a.beta"}, {"CFBundleVersion", "7"}},
                   PlistFormat::binary);
        // Uses the WrappedBundle layout instead of the usual one.
        makeBundle(s.folder, "Phone.app", {{"CFBundleIdentifier", "com.a.phone"}}, PlistFormat::xml, "WrappedBundle");
        makeBundle(s.folder, "Zeta.app", {{"CFBundleIdentifier", "com.a.zeta"}});
        // With app 9 and Zeta this pins down the order of names: numbers compare by value and case
        // is ignored, giving app 9, app 10, Zeta. Plain byte order would give Zeta, app 10, app 9.
        makeBundle(s.folder, "app 10.app", {{"CFBundleIdentifier", "com.a.ten"}});
        makeBundle(s.folder, "app 9.app", {{"CFBundleIdentifier", "com.a.nine"}});
        makeBundle(s.folder, "NoId.app", {{"CFBundleName", "NoId"}});
        // The second bundle of an identifier loses to the first in name order.
        makeBundle(s.folder, "Alpha Copy.app", {{"CFBundleIdentifier", "com.a.alpha"}});

        // Beta is already in the library, added by hand, and is refreshed, not added again.
        OwnedApp beta;
        // The same track id as Beta's store record below, which is how the scan's result meets
        // this existing entry.
        beta.trackId = 2;
        beta.country = "us";
        beta.platformRaw = "mac";
        beta.name = "Old Beta";
        beta.sourceRaw = "manual";
        s.context().insert(beta);
        s.context().save();
        // Forgets the save just made on the main thread, which would spoil the later check that
        // the scan saved off it.
        s.saves.clear();

        // Stranger carries an identifier that no bundle here has, so it must not become a record:
        // the library ends with three.
        s.store.answer(
            "/lookup",
            reply({appJson(1, "Alpha", "com.a.alpha", "2.0"), appJson(2, "Beta", "com.a.beta", "8"),
                   appJson(3, "Phone", "com.a.phone", "1", "software"), appJson(4, "Stranger", "com.other", "1")}));
        std::vector<std::string> steps;
        // Collects the texts in the order shown. The signal that clears the progress at the end
        // carries no text and is skipped.
        connect(s.service.get(), &MyAppsService::progressChanged, this, [&] {
            if (s.service->progress()) {
                steps.push_back(*s.service->progress());
            }
        });
        await(s.service->scan("us"));

        QVERIFY(!s.service->isScanning());
        QVERIFY(!s.service->progress());
        QCOMPARE(steps, (std::vector<std::string>{"Reading applications…", "Measuring app sizes…",
                                                  "Matching 7 apps to the App Store…"}));
        QVERIFY(s.service->lastSummary());
        const ScanSummary& summary = *s.service->lastSummary();
        QCOMPARE(summary.scanned, 7);
        // The three matches split into two added, Alpha and Phone, and one refreshed, Beta.
        QCOMPARE(summary.matched, 3);
        QCOMPARE(summary.added, 2);
        QCOMPARE(summary.updatedExisting, 1);
        QCOMPARE(summary.unmatchedNames, (std::vector<std::string>{"app 9", "app 10", "Zeta"}));
        QCOMPARE(QString::fromStdString(summary.message()), QString::fromStdString(ScanSummary(summary).message()));
        QVERIFY(!s.service->lastError());
        QVERIFY(s.saves.savedOnlyOffTheMainThread());
        const auto lookups = s.store.requestsFor("/lookup");
        // All identifiers went out in a single request.
        QCOMPARE(lookups.size(), std::size_t(1));

        std::map<std::int64_t, OwnedApp> byId;
        for (auto& owned : s.context().fetch<OwnedApp>()) {
            byId[owned.trackId] = owned;
        }
        QCOMPARE(byId.size(), std::size_t(3));
        // The record points to Alpha.app and not to the copy, which shows that the first bundle in
        // name order won.
        QCOMPARE(byId[1].installedPath.value_or(""), path(s.dir, "Applications/Alpha.app"));
        QCOMPARE(byId[1].installedVersion.value_or(""), std::string("1.0"));
        QCOMPARE(byId[1].storeVersion.value_or(""), std::string("2.0"));
        QCOMPARE(byId[1].platformRaw, std::string("mac"));
        QCOMPARE(byId[1].sourceRaw, std::string("scanned"));
        QVERIFY(byId[1].hasUpdate());
        // A refresh takes the store's name in place of "Old Beta" but leaves the source as
        // "manual", so an entry added by hand stays one.
        QCOMPARE(byId[2].name, std::string("Beta"));
        QCOMPARE(byId[2].sourceRaw, std::string("manual"));
        QCOMPARE(byId[2].installedVersion.value_or(""), std::string("7"));
        QVERIFY(byId[2].lastScannedAt.has_value());
        QCOMPARE(byId[3].platformRaw, std::string("iphone"));
    }

    void theSummaryReadsAsThePageShowsIt()
    {
        Setup s;
        test::makeBundle(s.folder, "Alpha.app", {{"CFBundleIdentifier", "com.a.alpha"}});
        test::makeBundle(s.folder, "Lone.app", {{"CFBundleIdentifier", "com.a.lone"}});
        s.store.answer("/lookup", reply({appJson(1, "Alpha", "com.a.alpha", "2.0")}));
        await(s.service->scan("us"));
        QVERIFY(s.service->lastSummary());
        QCOMPARE(s.service->lastSummary()->unmatchedNames, std::vector<std::string>{"Lone"});
        // The expected values are two scanned, one matched, one added, none refreshed, one
        // unmatched name and nothing unreadable.
        QCOMPARE(s.service->lastSummary()->message(), (ScanSummary{2, 1, 1, 0, {"Lone"}, {}}.message()));
    }

    void anEmptyFolderSummarizesNothingWithoutAskingTheStore()
    {
        Setup s;
        await(s.service->scan("us"));
        QVERIFY(s.service->lastSummary());
        QCOMPARE(s.service->lastSummary()->message(), std::string("No applications found in that folder."));
        // With no bundle there is no identifier to look up, so the scan ends before the network.
        QCOMPARE(s.store.requestCount(), std::size_t(0));
    }

    void aRefusedConnectionLeavesTheLibraryAndTellsWhy()
    {
        // Nothing listens on the port of a fake store that is gone.
        std::string deadBase;
        {
            FakeStore gone;
            deadBase = gone.baseUrl();
        }
        // The given address replaces that of the running fake store, so the client's requests meet
        // a closed port.
        Setup s(deadBase);
        test::makeBundle(s.folder, "Alpha.app", {{"CFBundleIdentifier", "com.a.alpha"}});
        // Puts an older summary in place, to show that a failed scan removes it and does not leave
        // it beside the new error.
        s.service->setLastSummary(ScanSummary{1, 1, 1, 0, {}, {}});
        await(s.service->scan("us"));
        QVERIFY(!s.service->lastSummary());
        QCOMPARE(s.service->lastError().value_or(""),
                 std::string("Couldn't reach the App Store. Could not connect to the server."));
        QVERIFY(!s.service->isScanning());
        QVERIFY(s.context().fetch<OwnedApp>().empty());
    }

    // The number of apps found, 12 here, appears in the text for a missing connection alone; the
    // other two failures give the reason without it.
    void failureTexts()
    {
        const auto text = [](auto error) {
            // Wrapped as an exception pointer because failureText() takes the failure in that
            // form.
            return MyAppsService::failureText(std::make_exception_ptr(error), 12);
        };
        QCOMPARE(text(TransportError(TransportErrorCode::notConnected)),
                 std::string("No internet connection. Korvane found 12 apps on this computer but needs the network to "
                             "match them to the App Store."));
        QCOMPARE(text(ITunesError::httpStatus(503)),
                 std::string("Couldn't reach the App Store. Apple's server returned an error (HTTP 503)."));
        QCOMPARE(text(ITunesError::invalidURL()), std::string("Couldn't reach the App Store. Invalid request URL."));
    }

    void anUpdateCheckLearnsNewerStoreVersionsAndRemembersTheDate()
    {
        Setup s;
        const auto bundle = test::makeBundle(
            s.folder, "Alpha.app", {{"CFBundleIdentifier", "com.a.alpha"}, {"CFBundleShortVersionString", "1.0"}});
        s.store.answer("/lookup", reply({appJson(1, "Alpha", "com.a.alpha", "1.0")}));
        await(s.service->scan("us"));
        QVERIFY(!s.context().fetch<OwnedApp>().front().hasUpdate());
        // A scan is no update check, even though it learned the store's version, so no date is set
        // yet.
        QVERIFY(!s.service->lastUpdateCheck());

        // The bundle moved on to 1.1 on disk, and the store to 2.0.
        test::makeBundle(s.folder, "Alpha.app",
                         {{"CFBundleIdentifier", "com.a.alpha"}, {"CFBundleShortVersionString", "1.1"}});
        s.store.answer("/lookup", reply({appJson(1, "Alpha Pro", "com.a.alpha", "2.0")}));
        // Drops the scan's saves, so that the thread check below covers the update check by
        // itself.
        s.saves.clear();
        await(s.service->checkForUpdates());
        QVERIFY(s.saves.savedOnlyOffTheMainThread());

        const OwnedApp owned = s.context().fetch<OwnedApp>().front();
        // Both sides were read anew: 1.1 from the bundle on disk and 2.0 from the store. As they
        // differ, the app still has an update.
        QCOMPARE(owned.installedVersion.value_or(""), std::string("1.1"));
        QCOMPARE(owned.storeVersion.value_or(""), std::string("2.0"));
        QCOMPARE(owned.name, std::string("Alpha Pro"));
        QVERIFY(owned.hasUpdate());
        QVERIFY(!s.service->isCheckingUpdates());
        QVERIFY(s.service->lastUpdateCheck());
        const auto lookup = s.store.requestsFor("/lookup").back();
        // The update check asks by track id, which the library knows since the scan.
        QVERIFY(lookup.query.find("id=1") != std::string::npos);

        // The date survives a restart.
        MyAppsService restarted(s.client, s.defaults, s.worker);
        QVERIFY(restarted.lastUpdateCheck());
        // The stored date has whole seconds: a check at 1000.7 comes back as 1000, hence the
        // floor.
        QCOMPARE(restarted.lastUpdateCheck()->unixTime(), std::floor(s.service->lastUpdateCheck()->unixTime()));
    }

    void anUnansweredUpdateCheckKeepsTheLastDate()
    {
        Setup s;
        // With My Apps empty there is nothing to ask the store about, and the check leaves no
        // date.
        await(s.service->checkForUpdates());
        QVERIFY(!s.service->lastUpdateCheck());

        OwnedApp owned;
        owned.trackId = 5;
        owned.country = "us";
        owned.platformRaw = "mac";
        owned.name = "Five";
        owned.sourceRaw = "manual";
        s.context().insert(owned);
        s.context().save();
        // Now there is an app to ask about, but the store answers 404. That leaves no date either,
        // and no scan error.
        s.store.answer("/lookup", FakeReply::withStatus(404));
        await(s.service->checkForUpdates());
        QVERIFY(!s.service->lastUpdateCheck());
        QVERIFY(!s.service->lastError());
    }

    void anUpdateCheckThatCannotReadAnInstalledVersionIsNoCheck_data()
    {
        QTest::addColumn<UnreadableInfo>("how");
        QTest::addColumn<QString>("reason");
        // Permissions do not bind the superuser the tests may run as: these fail for every user.
        QTest::newRow("a link that leads to itself")
            << UnreadableInfo::selfLink << QStringLiteral("Too many levels of symbolic links");
        QTest::newRow("cut short mid-tag")
            << UnreadableInfo::cutShort << QStringLiteral("not a property list holding a dictionary");
        QTest::newRow("a folder in its place") << UnreadableInfo::folder << QStringLiteral("not a regular file");
        QTest::newRow("over 4 MiB") << UnreadableInfo::oversized << QStringLiteral("larger than 4 MiB");
    }

    // An installed version that cannot be read is not known, which is not the same as none: the check is
    // not made and names the file and why, the store is not asked and no time is recorded; once it reads,
    // the check runs.
    void anUpdateCheckThatCannotReadAnInstalledVersionIsNoCheck()
    {
        QFETCH(UnreadableInfo, how);
        QFETCH(QString, reason);
        Setup s;
        const auto bundle = test::makeBundle(
            s.folder, "Alpha.app", {{"CFBundleIdentifier", "com.a.alpha"}, {"CFBundleShortVersionString", "1.0"}});
        s.store.answer("/lookup", reply({appJson(1, "Alpha", "com.a.alpha", "1.0")}));
        await(s.service->scan("us"));
        QCOMPARE(s.context().fetch<OwnedApp>().size(), std::size_t(1));

        const std::filesystem::path info = bundle / "Contents" / "Info.plist";
        // Set aside under another name within the bundle, so the same file can be put back for the
        // second check.
        std::filesystem::rename(info, bundle / "Info.plist.kept");
        makeUnreadable(info, how);
        // The store now offers 2.0. Had the check gone on in spite of the unreadable file, the
        // stored version would have moved from 1.0.
        s.store.answer("/lookup", reply({appJson(1, "Alpha", "com.a.alpha", "2.0")}));
        // Removes the scan's lookup from the list, so that an empty list proves the check asked
        // nothing.
        s.store.clearRequests();
        await(s.service->checkForUpdates());
        const QString told = QString::fromStdString(s.service->lastUpdateError().value_or(""));
        // The message names the full path of the file and then the reason given by the row.
        QCOMPARE(told, QStringLiteral("Couldn't check for updates: the installed versions couldn't be read: %1: %2.")
                           .arg(QString::fromStdString(info.string()), reason));
        QVERIFY(!s.service->lastUpdateCheck());
        // The date must be absent from the saved settings too, or it would turn up after a
        // restart.
        QVERIFY(!s.defaults.defaults().string(SettingsKeys::myAppsLastUpdateCheck.key));
        QVERIFY(s.store.requestsFor("/lookup").empty());
        QCOMPARE(s.context().fetch<OwnedApp>().front().storeVersion.value_or(""), std::string("1.0"));
        QCOMPARE(s.context().fetch<OwnedApp>().front().installedVersion.value_or(""), std::string("1.0"));

        // Works for all four kinds, be it a link, a file or a folder; a link is removed itself and
        // not followed.
        std::filesystem::remove_all(info);
        std::filesystem::rename(bundle / "Info.plist.kept", info);
        // The same service recovers without being rebuilt: the error goes, the date is set and the
        // store's 2.0 is saved.
        await(s.service->checkForUpdates());
        QVERIFY2(!s.service->lastUpdateError(), s.service->lastUpdateError().value_or("").c_str());
        QVERIFY(s.service->lastUpdateCheck());
        QCOMPARE(s.context().fetch<OwnedApp>().front().storeVersion.value_or(""), std::string("2.0"));
    }

    // A scan names every bundle whose Info.plist it could not read, and leaves that bundle's record as
    // the library holds it.
    void aScanNamesTheBundlesItCouldNotRead()
    {
        Setup s;
        test::makeBundle(s.folder, "Alpha.app",
                         {{"CFBundleIdentifier", "com.a.alpha"}, {"CFBundleShortVersionString", "1.0"}});
        const auto things = test::makeBundle(
            s.folder, "Things.app", {{"CFBundleIdentifier", "com.a.things"}, {"CFBundleShortVersionString", "3.0"}});
        s.store.answer("/lookup", reply({appJson(1, "Alpha", "com.a.alpha", "1.0"),
                                         appJson(2, "Things", "com.a.things", "3.12")}));
        await(s.service->scan("us"));
        QCOMPARE(s.context().fetch<OwnedApp>().size(), std::size_t(2));

        const auto info = things / "Contents" / "Info.plist";
        // Clears the path first, as makeUnreadable() expects.
        std::filesystem::remove(info);
        makeUnreadable(info, UnreadableInfo::cutShort);
        await(s.service->scan("us"));
        QVERIFY(s.service->lastSummary());
        const ScanSummary& summary = *s.service->lastSummary();
        // The unreadable bundle is not part of this number; it is listed in `unreadable` with its
        // path and reason.
        QCOMPARE(summary.scanned, 1);
        QCOMPARE(summary.unreadable,
                 std::vector<std::string>{info.string() + ": not a property list holding a dictionary"});
        // Parts that count zero are left out: nothing was added, so the text goes straight to
        // "refreshed 1".
        QCOMPARE(summary.message(), std::string("Scanned 1 app \u00B7 refreshed 1 \u00B7 1 couldn't be read"));
        for (const auto& owned : s.context().fetch<OwnedApp>()) {
            // Things keeps the 3.0 from the first scan. Its version is unknown now, and that must
            // not erase what was known.
            QCOMPARE(owned.installedVersion.value_or(""), std::string(owned.trackId == 2 ? "3.0" : "1.0"));
        }
    }

    void anUpdateCheckWhoseFindingsCouldNotBeSavedIsNoCheck_data()
    {
        QTest::addColumn<UnsavedUpdates>("failure");
        QTest::addColumn<QString>("told");
        // The rows share this opening and differ in the library's reason after it.
        const QString opening = QStringLiteral("Couldn't check for updates: the versions found couldn't be saved: ");
        QTest::newRow("installed versions, the write lock held past the time-out")
            << UnsavedUpdates::installedWhileLocked << opening + "Another program is using the library.";
        QTest::newRow("store versions, the write lock held past the time-out")
            << UnsavedUpdates::storeWhileLocked << opening + "Another program is using the library.";
        QTest::newRow("store versions, an I/O error in the unit's read")
            << UnsavedUpdates::storeOverADiskError << opening + "The disk failed to read or write the library.";
    }

    // A check that could not keep what it found is a failed check: told with the library's reason, no
    // time recorded, and counted among the changes not saved; the next check saves and is recorded.
    void anUpdateCheckWhoseFindingsCouldNotBeSavedIsNoCheck()
    {
        QFETCH(UnsavedUpdates, failure);
        QFETCH(QString, told);
        Setup s;
        test::makeBundle(s.folder, "Alpha.app",
                         {{"CFBundleIdentifier", "com.a.alpha"}, {"CFBundleShortVersionString", "1.0"}});
        s.store.answer("/lookup", reply({appJson(1, "Alpha", "com.a.alpha", "1.0")}));
        await(s.service->scan("us"));
        QCOMPARE(s.context().fetch<OwnedApp>().size(), std::size_t(1));

        // Gives the check a new installed version to save, so that the lock stops that save. In
        // the other rows the disk still says 1.0, as the library does, and the first news to save
        // comes from the store.
        if (failure == UnsavedUpdates::installedWhileLocked) {
            test::makeBundle(s.folder, "Alpha.app",
                             {{"CFBundleIdentifier", "com.a.alpha"}, {"CFBundleShortVersionString", "1.1"}});
        }
        s.store.answer("/lookup", reply({appJson(1, "Alpha", "com.a.alpha", "2.0")}));
        std::optional<test::HeldWriteLock> lock;
        // Guards failingReads, which is set in the fake store's request callback and dropped by
        // the test.
        std::mutex failingMutex;
        std::unique_ptr<test::FailingTableReads> failingReads;
        if (failure == UnsavedUpdates::storeOverADiskError) {
            // Once My Apps was read and the store is asked: only the unit's own read fails.
            s.store.setOnRequest([&](const test::RecordedRequest&) {
                const std::lock_guard guard(failingMutex);
                // The first request starts the failing reads and later ones leave them as they
                // are. Starting them before the check would break its first read of My Apps, which
                // is a different failure.
                if (!failingReads) {
                    failingReads = std::make_unique<test::FailingTableReads>(s.library.file(), "ZOWNEDAPP");
                }
            });
        } else {
            // Held from before the check starts, so a save waits its 250 milliseconds and gives
            // up.
            lock.emplace(s.library);
        }
        QSignalSpy notSaved(&s.worker, &StoreWorker::changeNotSaved);
        // Expects the warning as well as silencing it: QTest fails the test if no such message
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a store write failed")));
        await(s.service->checkForUpdates());
        QCOMPARE(QString::fromStdString(s.service->lastUpdateError().value_or("")), told);
        QVERIFY(!s.service->lastUpdateCheck());
        // Polled, as the report may arrive after the check has ended. There must be one for the
        // failed save.
        QTRY_COMPARE(notSaved.size(), 1);

        lock.reset();
        // Removed before failingReads is dropped, or the next check's request would start the
        // failure again.
        s.store.setOnRequest({});
        {
            const std::lock_guard guard(failingMutex);
            failingReads.reset();
        }
        // With the cause gone the same check succeeds, and the 2.0 that was lost before is now in
        // the library.
        await(s.service->checkForUpdates());
        QVERIFY2(!s.service->lastUpdateError(), s.service->lastUpdateError().value_or("").c_str());
        QVERIFY(s.service->lastUpdateCheck());
        const OwnedApp owned = s.context().fetch<OwnedApp>().front();
        QCOMPARE(owned.storeVersion.value_or(""), std::string("2.0"));
    }
};

KORVANE_QTEST_MAIN(MyAppsServiceTest)
#include "MyAppsServiceTest.moc"
