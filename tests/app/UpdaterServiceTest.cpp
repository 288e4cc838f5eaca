/*
 * Runs UpdaterService against a local FakeStore that serves the update feed, with a fixed or
 * hand-moved clock and a settings file of its own. A check is started by hand, by start() or
 * through the menu command, and the tests then read the outcome, the text, the stored check date
 * and the number of requests that reached the store. Requests are answered through the event loop,
 * so a test has to wait or process events between starting a check and reading its result. The
 * settings file is removed before each run, so no check date or switched-off setting passes from
 * one test to the next.
 */
#include "app/UpdaterService.h"

#include "app/AppDefaults.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/ClockJumpRows.h"
#include "support/FakeStore.h"
#include "support/QtTestMain.h"
#include "views/menus/CheckForUpdatesCommand.h"

#include <QAction>
#include <QCoroTask>
#include <QMenu>
#include <filesystem>
#include <memory>

using namespace korvane;
using korvane::test::FakeReply;
using korvane::test::FakeStore;

namespace {

const Date kNow = Date::fromReferenceTime(700000000);

// The same path as defaultsFile() gives, but without deleting anything, so a test can open the
// settings a second time and find what was stored. The two paths must stay equal. The process id
// keeps test programs running side by side apart.
std::filesystem::path settingsFile()
{
    return std::filesystem::temp_directory_path() / ("korvane-updater-" + std::to_string(::getpid())) / "defaults.json";
}

std::filesystem::path defaultsFile()
{
    const auto file =
        std::filesystem::temp_directory_path() / ("korvane-updater-" + std::to_string(::getpid())) / "defaults.json";
    // The folder is made first because the first run finds none; the file itself is removed so
    // that the settings start out empty.
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::remove(file);
    return file;
}

} // namespace

class UpdaterServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppDefaults> m_defaults;

    // Needs init() to have made m_defaults. With the clock fixed at kNow, a check date can be
    // compared exactly. Passing std::nullopt gives an updater without a feed.
    std::unique_ptr<UpdaterService> updaterFor(std::optional<std::string> feed)
    {
        return std::make_unique<UpdaterService>(*m_defaults, UpdaterService::Options{std::move(feed), [] {
                                                                                         return kNow;
                                                                                     }});
    }

private slots:

    // QtTest calls this before each data row too, so every row starts with no earlier check on
    // record.
    void init() { m_defaults = std::make_unique<AppDefaults>(defaultsFile()); }

    void cleanup() { m_defaults.reset(); }

    void theCheckTellsWhatTheFeedSays_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        // The outcome travels as an int, which is why the test casts on both sides of its
        // comparison.
        const auto row = [](const char* name, const char* body, int status, UpdateCheckOutcome outcome,
                            const QString& text) {
            QTest::newRow(name) << QString::fromUtf8(body) << status << int(outcome) << text;
        };
        // Version parts count as whole numbers: 10 is more than 2, so 1.10 is newer than 1.2,
        // though as text or as a decimal it would come first.
        row("newer", "{\"version\":\"1.10\",\"url\":\"https://example.com/korvane\"}", 200,
            UpdateCheckOutcome::updateAvailable,
            QStringLiteral("Korvane 1.10 is available — you have 1.2. Get it from https://example.com/korvane"));
        // A missing part counts as zero: 1.2.0 equals 1.2, so no update is offered.
        row("same", "{\"version\":\"1.2.0\",\"url\":\"https://example.com/korvane\"}", 200,
            UpdateCheckOutcome::upToDate, QStringLiteral("You're up to date. Korvane 1.2 is the newest version."));
        row("older", "{\"version\":\"1.1\",\"url\":\"https://example.com/korvane\"}", 200, UpdateCheckOutcome::upToDate,
            QStringLiteral("You're up to date. Korvane 1.2 is the newest version."));
        const QString broken = QStringLiteral("The update information couldn't be read. Try again later.");
        // Status 200 with an unusable body is a broken feed, not an unreachable one; the rows down
        // to the version that is no version each spoil one thing in the answer.
        row("not JSON", "<html>", 200, UpdateCheckOutcome::brokenFeed, broken);
        row("no address", "{\"version\":\"1.3\"}", 200, UpdateCheckOutcome::brokenFeed, broken);
        row("plain http address", "{\"version\":\"1.3\",\"url\":\"http://example.com/k\"}", 200,
            UpdateCheckOutcome::brokenFeed, broken);
        // A lenient URL parser would encode the space and accept this address; the feed counts as
        // broken instead.
        row("address with a space", "{\"version\":\"1.3\",\"url\":\"https://example.com/a b\"}", 200,
            UpdateCheckOutcome::brokenFeed, broken);
        row("version that is no version", "{\"version\":\"latest\",\"url\":\"https://example.com/k\"}", 200,
            UpdateCheckOutcome::brokenFeed, broken);
        // The server answered: it was reached, and its answer was an error.
        row("server error", "", 500, UpdateCheckOutcome::unreachableFeed,
            QStringLiteral("The update server answered with an error (HTTP 500). Try again later."));
        row("server unavailable", "", 503, UpdateCheckOutcome::unreachableFeed,
            QStringLiteral("The update server answered with an error (HTTP 503). Try again later."));
    }

    void theCheckTellsWhatTheFeedSays()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        FakeStore feed;
        // The body is served only with status 200; for the error rows the status alone decides the
        // outcome.
        feed.answer("/feed.json", status == 200 ? FakeReply::json(body.toStdString()) : FakeReply::withStatus(status));
        auto updater = updaterFor(feed.url("/feed.json"));
        QVERIFY(updater->canCheckForUpdates());

        // Runs the event loop until the check has finished, so lastOutcome() holds a value when it
        // is dereferenced below.
        QCoro::waitFor(updater->checkForUpdates());
        QCOMPARE(int(*updater->lastOutcome()), outcome);
        QCOMPARE(updater->lastResult(), std::optional<QString>(text));
        // The address is offered only along with a newer version, even though the "same" and
        // "older" feeds carry one too.
        QCOMPARE(updater->availableUpdateUrl().has_value(), outcome == int(UpdateCheckOutcome::updateAvailable));
        // Only a check whose answer could be read counts as the last check.
        const bool answered =
            outcome == int(UpdateCheckOutcome::upToDate) || outcome == int(UpdateCheckOutcome::updateAvailable);
        QCOMPARE(updater->lastUpdateCheckDate().has_value(), answered);
        QVERIFY(updater->canCheckForUpdates());
    }

    void aFeedNobodyAnswersIsUnreachable()
    {
        std::string address;
        {
            // The store ends with this scope while its address is kept, so the request goes to a
            // well-formed address where nobody listens any more.
            FakeStore gone;
            address = gone.url("/feed.json");
        }
        auto updater = updaterFor(address);
        QCoro::waitFor(updater->checkForUpdates());
        QCOMPARE(*updater->lastOutcome(), UpdateCheckOutcome::unreachableFeed);
        QVERIFY(!updater->lastUpdateCheckDate());
    }

    void automaticChecksRunWhenDueAndFollowTheirSetting()
    {
        FakeStore feed;
        feed.answer("/feed.json", FakeReply::json("{\"version\":\"1.2\",\"url\":\"https://example.com/k\"}"));
        auto updater = updaterFor(feed.url("/feed.json"));
        QVERIFY(updater->automaticallyChecksForUpdates());
        updater->start();
        QTRY_COMPARE(updater->lastOutcome(), std::optional<UpdateCheckOutcome>(UpdateCheckOutcome::upToDate));
        QCOMPARE(updater->lastUpdateCheckDate(), std::optional<Date>(kNow));
        // Checked a moment ago: not due again.
        updater->start();
        // Gives a check started by mistake the chance to send its request before the requests are
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(feed.requestCount(), std::size_t(1));

        updater->setAutomaticallyChecksForUpdates(false);
        // The setting is kept: a later updater over the same settings reads it and does not check.
        AppDefaults unused(UserDefaults::standard().file().parent_path() / "unused.json");
        // Settings in another file still have automatic checks on: switching them off holds for
        // one settings file, not for the whole process.
        UpdaterService again(unused, {});
        QVERIFY(again.automaticallyChecksForUpdates());
        AppDefaults kept(settingsFile());
        // Two days on, a check would be due, so the unchanged request count below can only come
        // from the setting.
        UpdaterService later(kept, {feed.url("/feed.json"), [] {
                                        return kNow.addingSeconds(86400 * 2);
                                    }});
        QVERIFY(!later.automaticallyChecksForUpdates());
        later.start();
        QCoreApplication::processEvents();
        QCOMPARE(feed.requestCount(), std::size_t(1));
    }

    // A check stamped while the clock ran ahead counts as made now: the day's wait runs from now,
    // never to the stamp.
    void aCheckStampedAheadOfTheClockCountsAsMadeNow_data() { test::addClockJumpRows(); }

    void aCheckStampedAheadOfTheClockCountsAsMadeNow()
    {
        QFETCH(double, aheadSeconds);
        FakeStore feed;
        feed.answer("/feed.json", FakeReply::json("{\"version\":\"1.2\",\"url\":\"https://example.com/k\"}"));
        // Stored before the updater is made, so that it finds the stamp as one left by an earlier
        // run.
        QVERIFY(
            m_defaults->set(SettingsKeys::lastUpdateCheckDate.key, kNow.addingSeconds(aheadSeconds).referenceTime()));
        // Captured by reference below, so the test can move the clock forward under the same
        // updater.
        Date now = kNow;
        UpdaterService updater(*m_defaults, {feed.url("/feed.json"), [&now] {
                                                 return now;
                                             }});

        updater.start();
        QCoreApplication::processEvents();
        QCOMPARE(feed.requestCount(), std::size_t(0));
        QCOMPARE(updater.lastUpdateCheckDate(), std::optional<Date>(kNow));

        // Exactly one day after kNow is already due. With a stamp 3600 seconds ahead, waiting from
        // the stamp would put the check off until kNow + 90000; here kNow + 86400 is enough.
        now = kNow.addingSeconds(86400);
        updater.start();
        QTRY_COMPARE(updater.lastOutcome(), std::optional<UpdateCheckOutcome>(UpdateCheckOutcome::upToDate));
        QCOMPARE(feed.requestCount(), std::size_t(1));
    }

    void theMenuCommandIsEnabledOnlyWhenACheckCanStart()
    {
        auto withoutFeed = updaterFor(std::nullopt);
        // Plain http to this host is refused as a feed, so the command stays disabled just as it
        // does without a feed.
        auto toAStranger = updaterFor("http://example.com/feed.json");
        FakeStore feed;
        feed.answer("/feed.json", FakeReply::json("{\"version\":\"2.0\",\"url\":\"https://example.com/k\"}"));
        auto withFeed = updaterFor(feed.url("/feed.json"));

        QMenu menu;
        CheckForUpdatesCommand disabled(menu, *withoutFeed);
        CheckForUpdatesCommand refused(menu, *toAStranger);
        CheckForUpdatesCommand enabled(menu, *withFeed);
        QCOMPARE(enabled.action()->text(), QStringLiteral("Check for Updates…"));
        QVERIFY(!disabled.action()->isEnabled());
        QVERIFY(!refused.action()->isEnabled());
        QVERIFY(enabled.action()->isEnabled());

        enabled.action()->trigger();
        // No events have been handled since the trigger, so the check is still under way and a
        // second one cannot start.
        QVERIFY(!withFeed->canCheckForUpdates());
        // Emitted by hand in place of opening the menu; the command must show the updater's
        // present state by the time the menu appears.
        emit menu.aboutToShow();
        QVERIFY(!enabled.action()->isEnabled());
        QTRY_COMPARE(withFeed->lastOutcome(), std::optional<UpdateCheckOutcome>(UpdateCheckOutcome::updateAvailable));
        emit menu.aboutToShow();
        QVERIFY(enabled.action()->isEnabled());
    }
};

KORVANE_QTEST_MAIN(UpdaterServiceTest)
#include "UpdaterServiceTest.moc"
