#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/SidebarItem.h"
#include "app/SingleInstance.h"
#include "app/StoreWorker.h"
#include "app/SystemTray.h"
#include "app/WindowLocator.h"
#include "models/WatchedApp.h"
#include "models/WhatsNew.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "platform/UserDefaults.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/FullDisk.h"
#include "support/Gate.h"
#include "support/HeldWriteLock.h"
#include "support/QtTestMain.h"
#include "support/RefusedWrites.h"
#include "views/shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Long enough for any wait of a passing run; a quit that never comes ends the loop with 1.
constexpr int kQuitTimeoutMs = 20000;
// What the event loop returns when the test ends it: the application did not quit.
constexpr int kStayedCode = 3;

int exitCodeOfLoopAfter(const std::function<void()>& start)
{
    QTimer::singleShot(0, qApp, start);
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(kQuitTimeoutMs);
    return QApplication::exec();
}

void storeFirstRunSheetsSeen(bool onboarded, bool whatsNewSeen)
{
    AppDefaults defaults(UserDefaults::standard().file());
    defaults.setBoolean(SettingsKeys::hasOnboarded.key, onboarded);
    defaults.set(SettingsKeys::lastSeenWhatsNewVersion.key, whatsNewSeen ? std::string(WhatsNew::kVersion) : "");
}

// The box of that name on screen, whether it hangs on a window or on none; else null.
QMessageBox* shownBox(const QString& name)
{
    for (QWidget* box : QApplication::allWidgets()) {
        if (box->objectName() == name && box->isVisible()) {
            return qobject_cast<QMessageBox*>(box);
        }
    }
    return nullptr;
}

QMessageBox* quitPrompt()
{
    return shownBox(u"quitPrompt"_s);
}

/// A change of the window's, as a page hands it to the store's worker.
void watchLater(KorvaneApp& korvane, std::int64_t trackId, const QString& name = u"Held"_s)
{
    korvane.pageContext().storeWorker.write(u"Watch \u201C%1\u201D"_s.arg(name), [trackId](ModelContext& store) {
        WatchedApp watched = test::watchedRecord(trackId);
        store.insert(watched);
    });
}

QAction* menuItem(QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

/// Quit from every window, sheets included, and what it does with the changes still on their way
/// to the store.
class QuitTest : public QObject
{
    Q_OBJECT

private slots:

    void init() { std::filesystem::remove(UserDefaults::standard().file()); }

    void cleanup() { SystemTray::setProbe({}); }

    void ctrlQQuitsWhileASheetIsOpen_data()
    {
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<bool>("whatsNewSeen");
        QTest::addColumn<bool>("newCollection");
        QTest::newRow("onboarding") << false << false << false;
        QTest::newRow("What's New at start") << true << false << false;
        QTest::newRow("New Collection") << true << true << true;
    }

    void ctrlQQuitsWhileASheetIsOpen()
    {
        QFETCH(bool, onboarded);
        QFETCH(bool, whatsNewSeen);
        QFETCH(bool, newCollection);
        storeFirstRunSheetsSeen(onboarded, whatsNewSeen);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (newCollection) {
            korvane.appState().setSidebarSelection(SidebarItem::collections);
            QPushButton* create = nullptr;
            QTRY_VERIFY((create = window.findChild<QPushButton*>(u"newCollection"_s)) != nullptr &&
                        create->isVisible());
            create->click();
        }
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        QWidget* sheet = QApplication::activeModalWidget();
        // The sheet takes the keyboard once it is shown (a window-modal dialog counts itself active
        // with its window before that).
        QTRY_COMPARE(QApplication::activeWindow(), sheet);

        QCOMPARE(exitCodeOfLoopAfter([sheet] { QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier); }), 0);
        // Quitting is no answer to the sheet: it comes back at the next start.
        QCOMPARE(korvane.defaults().boolean(SettingsKeys::hasOnboarded), onboarded);
        const auto seen = korvane.defaults().defaults().string(SettingsKeys::lastSeenWhatsNewVersion.key);
        QCOMPARE(seen.value_or("") == WhatsNew::kVersion, whatsNewSeen);
    }

    // Another program holds the store's write lock while a change waits for it: Quit shows the wait
    // over a window that still answers, and ends once the change is saved.
    void quitWaitsForAChangeHeldBackByTheLock()
    {
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        test::HeldWriteLock lock(korvane.store());
        watchLater(korvane, 5);

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr);
            QCOMPARE(quitPrompt()->windowTitle(), u"Saving Changes"_s);
            QVERIFY(window.isVisible());
            lock.release();
        });
        QCOMPARE(code, 0);
        QCOMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(), std::int64_t(1));
    }

    // A change that fails while Quit waits is named in the window; the user quits anyway or stays.
    void aChangeThatFailsWhileQuitWaitsIsTold_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Stay") << u"stay"_s << kStayedCode;
        QTest::newRow("Quit Anyway") << u"quitAnyway"_s << 0;
    }

    void aChangeThatFailsWhileQuitWaitsIsTold()
    {
        QFETCH(QString, choice);
        QFETCH(int, exitCode);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        test::FullDisk full(korvane.store().file());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        watchLater(korvane, 5);

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            const QString told = quitPrompt()->text();
            QVERIFY2(told.startsWith(u"This change could not be saved:"_s), qPrintable(told));
            QVERIFY2(told.contains(u"Watch \u201CHeld\u201D ("_s) && told.contains(u"database or disk is full"_s),
                     qPrintable(told));
            quitPrompt()->findChild<QPushButton*>(choice)->click();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(kStayedCode); });
        });
        QCOMPARE(code, exitCode);
    }

    // Changes that fail one after another while the wait is shown: the prompt that follows the wait
    // hangs on the window, not on the wait that closes, and lists them all, the one box that tells
    // them. So it does when no window is active right then, as while a window manager has yet to
    // activate the next one: a prompt on no window may end up behind the main window.
    void changesThatFailWhileTheWaitIsShownAreAllListed_data()
    {
        QTest::addColumn<bool>("noWindowActive");
        QTest::newRow("the window active") << false;
        QTest::newRow("no window active") << true;
    }

    void changesThatFailWhileTheWaitIsShownAreAllListed()
    {
        QFETCH(bool, noWindowActive);
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        test::HeldWriteLock lock(korvane.store());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        watchLater(korvane, 5, u"Five"_s);
        watchLater(korvane, 6, u"Six"_s);

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            if (noWindowActive) {
                QApplication::setActiveWindow(nullptr);
            }
            lock.release();
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Changes Not Saved"_s);
            const QString told = quitPrompt()->text();
            QVERIFY2(told.startsWith(u"These changes could not be saved:"_s), qPrintable(told));
            QVERIFY2(told.contains(u"Watch \u201CFive\u201D ("_s) && told.contains(u"Watch \u201CSix\u201D ("_s),
                     qPrintable(told));
            QVERIFY2(quitPrompt()->parentWidget() != nullptr && quitPrompt()->parentWidget()->window() == &window,
                     "the prompt hangs on no window");
            QVERIFY2(shownBox(u"changeNotSavedAlert"_s) == nullptr, "the failures opened a second box");
            quitPrompt()->findChild<QPushButton*>(u"quitAnyway"_s)->click();
        });
        QCOMPARE(code, 0);
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // Without a tray, a change that fails while Quit waits is told in Quit's prompt alone: no other
    // box whose OK, closing the last window, would answer Quit. A quit Qt posts meanwhile shows
    // the prompt again; only its answer decides.
    void aFailureWhileQuitWaitsWithoutATrayIsToldInOneBox_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Stay") << u"stay"_s << kStayedCode;
        QTest::newRow("Quit Anyway") << u"quitAnyway"_s << 0;
    }

    void aFailureWhileQuitWaitsWithoutATrayIsToldInOneBox()
    {
        QFETCH(QString, choice);
        QFETCH(int, exitCode);
        SystemTray::setProbe([] { return false; });
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        test::HeldWriteLock lock(korvane.store());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        watchLater(korvane, 5);

        const int code = exitCodeOfLoopAfter([&] {
            window->close();
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            lock.release();
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            QVERIFY2(shownBox(u"changeNotSavedAlert"_s) == nullptr, "the failure opened a second box");
            QApplication::quit();
            QVERIFY2(quitPrompt() != nullptr, "a quit from Qt closed the prompt unanswered");
            quitPrompt()->findChild<QPushButton*>(choice)->click();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(kStayedCode); });
        });
        QCOMPARE(code, exitCode);
        if (code == kStayedCode) {
            QVERIFY2(WindowLocator::find() != nullptr && WindowLocator::find()->isVisible(), "no window came back");
        }
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // Korvane started again while Quit waits: the start is answered by this application, which
    // stays with its window shown; the changes go on to the store, and one that failed during the
    // wait is told by the window as any other.
    void aStartWhileQuitWaitsCallsOffTheQuit_data()
    {
        QTest::addColumn<bool>("closeLastWindow");
        QTest::newRow("Ctrl+Q") << false;
        QTest::newRow("the last window closed, no tray") << true;
    }

    void aStartWhileQuitWaitsCallsOffTheQuit()
    {
        QFETCH(bool, closeLastWindow);
        if (closeLastWindow) {
            SystemTray::setProbe([] { return false; });
        }
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        SingleInstance instance;
        QVERIFY(instance.claim());
        korvane.answerLaunches(instance);
        instance.listen();
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        StoreWorker& worker = korvane.pageContext().storeWorker;
        QSignalSpy failed(&worker, &StoreWorker::changeNotSaved);
        test::Gate held;
        test::Gate busy;
        QProcess start;

        const int code = exitCodeOfLoopAfter([&] {
            // The change fails once Quit waits for it; the job after it keeps Quit waiting. Were it
            // to fail before the window closed, its alert would be a window left open, and Qt would
            // not take the close for the last window's.
            worker.run([&held](ModelContext&) { held.wait(); });
            watchLater(korvane, 5);
            worker.run([&busy](ModelContext&) { busy.wait(); });
            if (closeLastWindow) {
                window->close();
            } else {
                QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
            }
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            held.open();
            QTRY_COMPARE(failed.count(), 1);
            auto environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
            start.setProcessEnvironment(environment);
            start.start(QStringLiteral(KORVANE_EXECUTABLE), {});
            QTRY_VERIFY_WITH_TIMEOUT(start.state() == QProcess::NotRunning, kQuitTimeoutMs);
            QCOMPARE(start.exitCode(), 0);
            QVERIFY2(quitPrompt() == nullptr, "the wait is still shown");
            QVERIFY(WindowLocator::find() != nullptr && WindowLocator::find()->isVisible());
            QTRY_VERIFY(shownBox(u"changeNotSavedAlert"_s) != nullptr);
            QCOMPARE(shownBox(u"changeNotSavedAlert"_s)->text(),
                     u"This change could not be saved:\nWatch \u201CHeld\u201D"_s);
            busy.open();
            // After the job Quit gave the worker: a quit it would still make comes first.
            const QPointer<QObject> application(qApp);
            worker.run(
                [application](ModelContext&) { postToMain(application, [] { QCoreApplication::exit(kStayedCode); }); });
        });
        held.open();
        busy.open();
        QCOMPARE(code, kStayedCode);
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }

    // Without a tray, closing the last window is Quit: it waits for the changes on their way to the
    // store, shown alone once the wait lasts; staying brings a window back.
    void closingTheLastWindowWaitsForTheChanges_data()
    {
        QTest::addColumn<bool>("stay");
        QTest::newRow("saved, then quits") << false;
        QTest::newRow("Stay") << true;
    }

    void closingTheLastWindowWaitsForTheChanges()
    {
        QFETCH(bool, stay);
        SystemTray::setProbe([] { return false; });
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        QPointer<MainWindow> window = &korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const std::int64_t watchedBefore = korvane.store().mainContext().fetchCount<WatchedApp>();
        test::HeldWriteLock lock(korvane.store());
        watchLater(korvane, 5);

        const int code = exitCodeOfLoopAfter([&] {
            window->close();
            QTRY_VERIFY(quitPrompt() != nullptr);
            QCOMPARE(quitPrompt()->windowTitle(), u"Saving Changes"_s);
            if (stay) {
                quitPrompt()->findChild<QPushButton*>(u"stay"_s)->click();
                QTRY_VERIFY(qobject_cast<MainWindow*>(WindowLocator::find()) != nullptr);
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(kStayedCode); });
            }
            lock.release();
        });
        QCOMPARE(code, stay ? kStayedCode : 0);
        QTRY_COMPARE(korvane.store().mainContext().fetchCount<WatchedApp>(), watchedBefore + 1);
    }

    // An import that fails while Quit waits is told in the window too, as any change that failed.
    void anImportThatFailsWhileQuitWaitsIsTold()
    {
        storeFirstRunSheetsSeen(true, true);
        KorvaneApp korvane;
        MainWindow& window = korvane.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTemporaryDir folder;
        const QString notLibrary = folder.filePath(u"other.json"_s);
        std::ofstream(notLibrary.toStdString()) << R"({"hello": "world"})";
        QAction* import = menuItem(window, u"Import Library\u2026"_s);
        QVERIFY(import != nullptr);
        import->trigger();
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QFileDialog*>(u"importDialog"_s)) != nullptr);
        // The job before the import keeps it waiting until Quit waits for it.
        test::Gate busy;
        korvane.pageContext().storeWorker.run([&busy](ModelContext&) { busy.wait(); });
        dialog->selectFile(notLibrary);
        static_cast<QDialog*>(dialog)->accept();

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Saving Changes"_s);
            busy.open();
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Change Not Saved"_s);
            const QString told = quitPrompt()->text();
            QVERIFY2(told.contains(u"Import the library \u201Cother.json\u201D ("_s), qPrintable(told));
            quitPrompt()->findChild<QPushButton*>(u"quitAnyway"_s)->click();
        });
        busy.open();
        QCOMPARE(code, 0);
    }

    // Background work that waits for the store's write lock (a price check, a chart recording)
    // gives up once the application ends, rather than keep the ended process alive for its
    // time-out: the application goes while the lock is still held.
    void theEndedApplicationDoesNotWaitForTheHeldStore()
    {
        storeFirstRunSheetsSeen(true, true);
        auto korvane = std::make_unique<KorvaneApp>();
        MainWindow& window = korvane->openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        test::HeldWriteLock lock(korvane->store());
        DataStore& data = *korvane->services().clients().dataStore;
        korvane->services().pagePool().start([&data] { data.recordApps({test::appRecord(9, "Nine")}, "us"); });

        QCOMPARE(exitCodeOfLoopAfter([&] { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); }), 0);
        QElapsedTimer ending;
        ending.start();
        korvane.reset();
        // The store's busy time-out is ten seconds.
        QVERIFY2(ending.elapsed() < 5000, qPrintable(u"ended after %1 ms"_s.arg(ending.elapsed())));
    }
};

KORVANE_QTEST_MAIN(QuitTest)
#include "QuitTest.moc"
