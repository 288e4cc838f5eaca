#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/KorvaneApp.h"
#include "app/SidebarItem.h"
#include "app/StoreWorker.h"
#include "models/WatchedApp.h"
#include "models/WhatsNew.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "platform/UserDefaults.h"
#include "support/AppRecord.h"
#include "support/HeldWriteLock.h"
#include "support/QtTestMain.h"
#include "support/RefusedWrites.h"
#include "views/shell/MainWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <filesystem>
#include <functional>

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

QMessageBox* quitPrompt()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"quitPrompt"_s && window->isVisible()) {
            return qobject_cast<QMessageBox*>(window);
        }
    }
    return nullptr;
}

/// A change of the window's, as a page hands it to the store's worker.
void watchLater(KorvaneApp& korvane, std::int64_t trackId)
{
    korvane.pageContext().storeWorker.write(u"Watch \u201CHeld\u201D"_s, [trackId](ModelContext& store) {
        WatchedApp watched = test::watchedRecord(trackId);
        store.insert(watched);
    });
}

} // namespace

/// Quit from every window, sheets included, and what it does with the changes still on their way
/// to the store.
class QuitTest : public QObject
{
    Q_OBJECT

private slots:

    void init() { std::filesystem::remove(UserDefaults::standard().file()); }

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
        test::refuseWrites(korvane.store().file(), "ZWATCHEDAPP");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"a store write failed"_s));
        watchLater(korvane, 5);

        const int code = exitCodeOfLoopAfter([&] {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(quitPrompt() != nullptr && quitPrompt()->windowTitle() == u"Changes Not Saved"_s);
            const QString told = quitPrompt()->text();
            QVERIFY2(told.contains(u"Watch \u201CHeld\u201D ("_s) && told.contains(u"database or disk is full"_s),
                     qPrintable(told));
            quitPrompt()->findChild<QPushButton*>(choice)->click();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(kStayedCode); });
        });
        QCOMPARE(code, exitCode);
        test::allowWrites(korvane.store().file(), "ZWATCHEDAPP");
    }
};

KORVANE_QTEST_MAIN(QuitTest)
#include "QuitTest.moc"
