// What the application shows of its update checks: every check the user starts, from the Help menu
// or from Settings, and a newer version found by the automatic check at launch.
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "app/UpdaterService.h"
#include "models/Date.h"
#include "models/Environment.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/FakeStore.h"
#include "support/MenuActions.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/shell/MainWindow.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

using namespace korvane;
using korvane::test::FakeReply;
using korvane::test::FakeStore;

namespace {

const char* const kFeed = "/feed.json";

// The version goes into the JSON unescaped, so it must hold no quotes or backslashes. The address
// is the one that the expected "Get it from" texts end with.
FakeReply feedOffering(const char* version)
{
    return FakeReply::json(std::string(R"({"version":")") + version + R"(","url":"https://example.com/korvane"})");
}

// Walks the application's top-level widgets, since the tests are handed no pointer to a box. The
// visibility check leaves out a box that was closed but still exists, and the title check leaves
// out unrelated message boxes.
QList<QMessageBox*> shownUpdateBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() && box->windowTitle() == "Software Update") {
            boxes << box;
        }
    }
    return boxes;
}

// The text is matched with its mnemonic ampersand, so renaming or translating the menu makes this
// return null, which the caller checks.
QMenu* helpMenu(MainWindow& window)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == "&Help") {
            return action->menu();
        }
    }
    return nullptr;
}

} // namespace

// Each test sets the feed's answer, builds the application, triggers a check or lets the launch do
// it, then waits for the box and compares it. The feed is shared by the whole class, while
// settings and folders are renewed for each test.
class UpdateAnnouncementTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;
    FakeStore m_feed;

private slots:

    void initTestCase()
    {
        // The updater reads its feed address when the application is built.
        Environment::overrideValue(UpdaterService::kFeedVariable, m_feed.url(kFeed));
    }

    // Each test starts with no settings, in folders of its own: the first start finds a check due.
    void init() { m_folders.begin(); }

    // A non-empty text from the folders fails the test and serves as the failure message.
    void cleanup()
    {
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void theCheckAtLaunchAnnouncesANewerVersion()
    {
        // The answer must be in place before the application starts its own check. 1.10 is newer
        // than 1.2 only when the parts are compared as numbers (10 > 2); compared as text, "1.10"
        // sorts before "1.2" and no box would appear.
        m_feed.answer(kFeed, feedOffering("1.10"));
        KorvaneApp korvane;
        korvane.openMainWindow();
        // The reply arrives through the event loop, which this macro keeps running while it
        // retries.
        QTRY_COMPARE(shownUpdateBoxes().size(), qsizetype(1));
        QCOMPARE(shownUpdateBoxes().front()->text(),
                 QString("Korvane 1.10 is available — you have 1.2. Get it from https://example.com/korvane"));
        QCOMPARE(m_feed.requestsFor(kFeed).size(), std::size_t(1));
        shownUpdateBoxes().front()->button(QMessageBox::Ok)->click();
        QVERIFY(shownUpdateBoxes().isEmpty());
    }

    // What the check found, in a box whose icon says whether it got an answer: a failure carries the
    // warning icon, as every failure's box does.
    void aCheckTheUserStartsShowsWhatItFound_data()
    {
        QTest::addColumn<bool>("fromSettings");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QMessageBox::Icon>("icon");
        const QString upToDate = "You're up to date. Korvane 1.2 is the newest version.";
        QTest::newRow("Check Now in Settings, up to date") << true << "1.2" << upToDate << QMessageBox::Information;
        QTest::newRow("Check Now in Settings, newer")
            << true << "2.0"
            << "Korvane 2.0 is available — you have 1.2. Get it from https://example.com/korvane"
            << QMessageBox::Information;
        // The feed offers 1.1, older than the running 1.2, and the text must still name 1.2 as the
        // newest.
        QTest::newRow("Help › Check for Updates…, up to date")
            << false << "1.1" << upToDate << QMessageBox::Information;
        QTest::newRow("Help › Check for Updates…, the feed answers 503")
            << false << "HTTP 503"
            << "The update server answered with an error (HTTP 503). Try again later." << QMessageBox::Warning;
        QTest::newRow("Help › Check for Updates…, the feed answers garbage")
            << false << "garbage"
            << "The update information couldn't be read. Try again later." << QMessageBox::Warning;
    }

    void aCheckTheUserStartsShowsWhatItFound()
    {
        QFETCH(bool, fromSettings);
        QFETCH(QString, offered);
        QFETCH(QString, shown);
        QFETCH(QMessageBox::Icon, icon);
        // The offered column doubles as a selector: two marker strings choose a failing reply, and
        // any other value is served as a version.
        m_feed.answer(kFeed, offered == "HTTP 503"  ? FakeReply::withStatus(503)
                             : offered == "garbage" ? FakeReply::json("<html>")
                                                    : feedOffering(offered.toUtf8().constData()));
        // Checked a moment ago: the start checks nothing by itself.
        UserDefaults::standard().set(SettingsKeys::lastUpdateCheckDate.key, Date::now().referenceTime());
        // Built after the date is stored; with the empty settings a check would be due at launch,
        // adding a box and a request of its own.
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        UpdaterService& updater = korvane.services().updater();
        QTRY_VERIFY(updater.canCheckForUpdates());
        QVERIFY(shownUpdateBoxes().isEmpty());
        // Counted before the click, so that the final comparison measures only what the user's
        // check adds.
        const std::size_t asked = m_feed.requestsFor(kFeed).size();

        if (fromSettings) {
            korvane.showSettings();
            auto* checkNow = korvane.settingsWindow()->findChild<QPushButton*>("checkUpdatesButton");
            QVERIFY(checkNow != nullptr && checkNow->isEnabled());
            checkNow->click();
        } else {
            QMenu* help = helpMenu(window);
            QVERIFY(help != nullptr);
            // The menu is never opened on screen, so its signal is emitted by hand, before the
            // lookup, to let connected slots update the entries first.
            emit help->aboutToShow();
            QAction* check = test::actionNamed(*help, "Check for Updates…");
            QVERIFY(check != nullptr && check->isEnabled());
            check->trigger();
        }
        QTRY_COMPARE(shownUpdateBoxes().size(), qsizetype(1));
        QCOMPARE(shownUpdateBoxes().front()->text(), shown);
        QCOMPARE(shownUpdateBoxes().front()->icon(), icon);
        // One click must cause exactly one request.
        QCOMPARE(m_feed.requestsFor(kFeed).size(), asked + 1);
    }
};

// The class is declared in a .cpp file, so its moc output is included after it; Qt Test finds the
// test slots through that meta-object.
KORVANE_QTEST_MAIN(UpdateAnnouncementTest)
#include "UpdateAnnouncementTest.moc"
