/*
 * Runs Notifier against a fake notification service on a private session bus, or with no service
 * there at all, and checks the texts sent, the authorization state, the replacing of shown
 * notifications and the handling of clicks. Where a test needs the service, it creates the fake
 * before the notifier, so that the first call already finds it. Coroutine calls are driven to
 * their end by a helper, and what the fake recorded can be read in the next statement. Clicks come
 * back over the bus later and have to be waited for.
 */
#include "app/Notifier.h"

#include "app/WindowLocator.h"
#include "support/FakeNotificationServer.h"
#include "support/QtTestMain.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QWidget>
#include <memory>

using namespace korvane;
using korvane::test::FakeNotificationServer;

namespace {

// Runs a task to its end while the event loop serves the bus.
template <typename T>
T await(QCoro::Task<T> task)
{
    // waitFor() spins a nested event loop until the task is done and hands back its result. A
    // plain blocking wait would stop the Qt events on which the reply depends.
    return QCoro::waitFor(std::move(task));
}

// Prices and kind are fixed, so two notes differ only in name, id and country. note("1", 11) is
// titled "App 1 dropped in price" with the body "$4.99 → $2.99", and calling it again with the
// same arguments gives an equal event.
PriceAlertEvent note(const std::string& name, std::int64_t trackId, const std::string& country = "us")
{
    return PriceAlertEvent{trackId, "App " + name, PriceAlertEvent::Kind::priceDrop, "$4.99", "$2.99", {}, {}, country};
}

} // namespace

class NotifierTest : public QObject
{
    Q_OBJECT

private slots:

    // Qt Test runs init() before each test function and each data row. A failed check here keeps
    // that test from running, so a missing bus is reported as such and not as a wrong count
    // further on.
    void init() { QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test runs on a private session bus"); }

    void aNotificationCarriesTheEventsTexts()
    {
        // The new price and the kind are both part of the identifier, so a later alert for the
        // same app at another price gets another one. The two hyphens in a row enclose a field
        // that is empty in this event.
        const auto wentFree =
            AlertNotification::from({42, "Focus", PriceAlertEvent::Kind::wentFree, "$4.99", "Free", {}, {}, {}}, true);
        QCOMPARE(wentFree.identifier, QString("alert-42--Free-wentFree"));
        QCOMPARE(wentFree.title, QString("Focus is now free"));
        QCOMPARE(wentFree.body, QString("Was $4.99 — now free."));
        QCOMPARE(wentFree.trackId, 42);
    }

    // Store texts reach a service that may read the body as markup: they show as written there, and no
    // control or override in them reaches it.
    void storeTextsShowAsWritten_data()
    {
        // "body-markup" among the capabilities decides whether the body is escaped. The summary is
        // expected unescaped in either case: "Tom & Jerry <b>" keeps its characters even in the
        // markup row.
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        const QStringList plain{"actions", "body"};
        const QStringList markup{"actions", "body", "body-markup"};
        const QString tags = R"(<a href="http://evil/v">2.0</a><img src="http://evil/v.png">)";
        QTest::newRow("tags, read as markup")
            << markup << "Notes" << tags << "Notes was updated"
            << R"(Version &lt;a href="http://evil/v"&gt;2.0&lt;/a&gt;&lt;img src="http://evil/v.png"&gt; is now available.)";
        QTest::newRow("tags, read as text") << plain << "Notes" << tags << "Notes was updated"
                                            << "Version " + tags + " is now available.";
        // Text that already looks like an entity is escaped once more: "1 &amp; 2" is sent as "1
        // &amp;amp; 2", which a markup reader shows as the store wrote it.
        QTest::newRow("an entity and an ampersand, read as markup") << markup << "Tom & Jerry <b>"
                                                                    << "1 &amp; 2"
                                                                    << "Tom & Jerry <b> was updated"
                                                                    << "Version 1 &amp;amp; 2 is now available.";
        // Only the control characters go, not the printable rest of a sequence: ESC is dropped
        // while "[2J" stays. The run of BEL, carriage return, U+009B and U+202E between "il" and
        // "ppa" leaves a single space.
        QTest::newRow("controls and overrides, read as markup")
            << markup << QString::fromUtf8("Ev\x1b[2Jil\x07\r\xc2\x9b\u202eppa\u2066")
            << QString::fromUtf8("2.0\x1b]52;c;ZXZpbA==\x07\u202d\x7f") << "Ev[2Jil ppa was updated"
            << "Version 2.0]52;c;ZXZpbA== is now available.";
        // The version is written as two literals because a hex escape takes in every hex digit
        // after it: "\x85" directly followed by "3" would be read as one number.
        QTest::newRow("controls, read as text") << plain << QString::fromUtf8("A\x1b\u2069B")
                                                << QString::fromUtf8("\xc2\x85"
                                                                     "3\x08")
                                                << "AB was updated"
                                                << "Version 3 is now available.";
    }

    void storeTextsShowAsWritten()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        FakeNotificationServer server;
        server.setCapabilities(capabilities);
        Notifier notifier;
        const PriceAlertEvent updated{
            7, name.toStdString(), PriceAlertEvent::Kind::newVersion, "", "", version.toStdString(), {}, {}};
        await(notifier.post({updated}));
        // The same event goes out again beside a price drop, which makes three requests from two
        // posts. Its body must come out the same the second time, although the capabilities are
        // asked for only once and remembered for the later post.
        await(notifier.post({updated, note("2", 2)}));
        QCOMPARE(server.requests().size(), std::size_t(3));
        QCOMPARE(server.requests()[0].summary, summary);
        QCOMPARE(server.requests()[0].body, body);
        QCOMPARE(server.requests()[1].body, body);
        // A price Korvane wrote shows as it did.
        QCOMPARE(server.requests()[2].body, QString("$4.99 → $2.99"));
        QCOMPARE(server.capabilitiesCalls(), 1);
    }

    void startsNotDetermined()
    {
        Notifier notifier;
        QCOMPARE(notifier.authorizationStatus(), NotificationAuthorization::notDetermined);
        QVERIFY(!notifier.authorizationDenied());
        QVERIFY(!notifier.pendingTrackId());
        QVERIFY(!notifier.lastPermissionError());
    }

    void noServiceIsNotAnError()
    {
        // With no fake created, nobody on the bus answers. Reading the status leaves it
        // undetermined instead of denied; only an explicit request for permission returns false
        // and keeps a message. The last post has nothing to compare: it must simply come to its
        // end.
        Notifier notifier;
        await(notifier.refreshAuthorizationStatus());
        QCOMPARE(notifier.authorizationStatus(), NotificationAuthorization::notDetermined);
        QVERIFY(!notifier.authorizationDenied());

        QVERIFY(!await(notifier.requestPermission()));
        QCOMPARE(notifier.lastPermissionError().value_or(""),
                 QString("No notification service answered, so Korvane can't show notifications on this desktop."));
        await(notifier.post({note("1", 1)}));
    }

    void anAnsweringServiceAuthorizes()
    {
        FakeNotificationServer server;
        QVERIFY(server.registered());
        Notifier notifier;
        QSignalSpy changed(&notifier, &Notifier::authorizationChanged);
        QVERIFY(await(notifier.requestPermission()));
        QCOMPARE(notifier.authorizationStatus(), NotificationAuthorization::authorized);
        QVERIFY(!notifier.lastPermissionError());
        QCOMPARE(changed.count(), 1);
        // Reading the status again finds the same value, so no further signal may follow and the
        // count stays at one.
        await(notifier.refreshAuthorizationStatus());
        QCOMPARE(changed.count(), 1);
    }

    void postsEachInOrderAndSkipsARefusedOne()
    {
        FakeNotificationServer server;
        server.failRequests({1});
        Notifier notifier;
        // An empty list must not touch the bus. The three events after it share a single query for
        // the server's information.
        await(notifier.post({}));
        QCOMPARE(server.serverInformationCalls(), 0);

        await(notifier.post({note("1", 11), note("2", 22), note("3", 33)}));
        QCOMPARE(server.serverInformationCalls(), 1);
        // The refused request is recorded too, hence three entries, and the third event is still
        // sent after the refusal.
        QCOMPARE(server.requests().size(), std::size_t(3));
        QCOMPARE(server.requests()[0].summary, QString("App 1 dropped in price"));
        QCOMPARE(server.requests()[0].body, QString("$4.99 → $2.99"));
        QCOMPARE(server.requests()[0].appName, QString("Korvane"));
        QVERIFY(server.requests()[0].actions.contains("default"));
        QCOMPARE(server.requests()[2].summary, QString("App 3 dropped in price"));
        // Posting before the permission was read does not change the state the screens show.
        QCOMPARE(notifier.authorizationStatus(), NotificationAuthorization::notDetermined);
    }

    void theSameIdentifierReplacesTheShownNotification()
    {
        FakeNotificationServer server;
        Notifier notifier;
        await(notifier.post({note("1", 11)}));
        await(notifier.post({note("2", 22)}));
        await(notifier.post({note("1", 11)}));
        QCOMPARE(server.requests().size(), std::size_t(3));
        // The first and third post have the same identifier, so the third must pass on the id the
        // service answered to the first, even with another post in between. An id of 0 means that
        // nothing is replaced.
        QCOMPARE(server.requests()[2].replacesId, server.requests()[0].answeredId);
        QCOMPARE(server.requests()[1].replacesId, 0u);
    }

    void aClickOnOurNotificationShowsItsApp()
    {
        FakeNotificationServer server;
        Notifier notifier;
        notifier.listen();
        // Listening twice must not change the outcome: one click on our notification still gives
        // one change of the pending id.
        notifier.listen();
        await(notifier.post({note("1", 42, "fr"), note("2", 43)}));
        // The window is not handed to the notifier, which has to find it. It starts minimized so
        // that the click's effect on it can be seen.
        QWidget main;
        main.setObjectName("main");
        main.show();
        main.showMinimized();

        // Another application's notification first: the bus keeps the order, so it was ignored when
        // ours has been answered.
        QSignalSpy pending(&notifier, &Notifier::pendingTrackIdChanged);
        server.click(server.requests()[0].answeredId + 100);
        server.click(server.requests()[0].answeredId);
        QTRY_COMPARE(notifier.pendingTrackId().value_or(0), 42);
        // The entry of the storefront that raised the alert, not another storefront's with that app.
        QCOMPARE(notifier.pendingCountry(), std::string("fr"));
        QCOMPARE(pending.count(), 1);
        QVERIFY(!main.isMinimized());
        QVERIFY(main.isVisible());
    }

    void aClickWithoutAMainWindowOpensOneThroughTheRememberedAction()
    {
        int opened = 0;
        WindowLocator::rememberOpenWindow([&opened] { ++opened; });
        Notifier notifier;
        notifier.setPendingTrackId(7);
        // A response without a track id leaves the pending 7 in place and still opens a window.
        notifier.handleResponse(std::nullopt);
        QCOMPARE(notifier.pendingTrackId().value_or(0), 7);
        QCOMPARE(opened, 1);
        // The remembered action outlives this function and holds a reference to the local counter,
        // so it is replaced by an empty one before the counter goes.
        WindowLocator::rememberOpenWindow({});
    }
};

// The class is declared with Q_OBJECT in this .cpp, so its moc file has to be included below it.
KORVANE_QTEST_MAIN(NotifierTest)
#include "NotifierTest.moc"
