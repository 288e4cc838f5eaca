/*
 * Checks the message box that tells of changes that could not be saved, fed here by failures
 * reported to a StoreWorker and by settings AppDefaults could not write. Each test builds a
 * SaveFailureAlert on the worker made in init(), causes its failures, then waits for alert() to
 * return the box, which need not be there as soon as a failure is reported. Title, list and
 * informative text depend on how many changes failed and why, so the data rows pair reasons with
 * the whole wording expected.
 */
#include "components/SaveFailureAlert.h"

#include "app/AppDefaults.h"
#include "app/StoreWorker.h"
#include "app/UnsavedReason.h"
#include "platform/AppPaths.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "support/QtTestMain.h"
#include "support/ReadOnlyFolder.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using namespace korvane;
using namespace Qt::StringLiterals;

/// The one alert of the application that tells which changes the store could not save.
class SaveFailureAlertTest : public QObject
{
    Q_OBJECT

    std::optional<Store> m_store;
    // Built on *m_store, so it has to go before the store does; being declared after it gives that
    // order on destruction too.
    std::unique_ptr<StoreWorker> m_worker;

private slots:

    void init()
    {
        // Qt Test runs init() before every data row, so the counter gives each row a file of its
        // own (alert-1.store, alert-2.store and so on) and no row opens what an earlier one left.
        static int opened = 0;
        m_store.emplace(Store::open(AppPaths::dataDir() / ("alert-" + std::to_string(++opened) + ".store")));
        m_worker = std::make_unique<StoreWorker>(*m_store);
    }

    void cleanup()
    {
        // The worker goes first because it was made from the store that the next line destroys.
        m_worker.reset();
        m_store.reset();
    }

    void anAlertOpenGathersTheChangesThatFollowAndTheNextOneStartsAfresh_data()
    {
        QTest::addColumn<bool>("closedWithItsWindow");
        // Both rows expect the same second alert; they differ only in how the first box goes away,
        // by its OK button or by the destruction of the window beneath it.
        QTest::newRow("dismissed") << false;
        QTest::newRow("gone with the window it was over") << true;
    }

    // Qt says nothing of a dialog destroyed with its window: the next alert must still name only
    // the changes that failed after it.
    void anAlertOpenGathersTheChangesThatFollowAndTheNextOneStartsAfresh()
    {
        QFETCH(bool, closedWithItsWindow);
        SaveFailureAlert failures(*m_worker);
        auto window = std::make_unique<QWidget>();
        window->show();
        window->activateWindow();
        // The window must be active before anything fails: the second row relies on the box being
        // destroyed along with this window.
        QVERIFY(QTest::qWaitForWindowActive(window.get(), korvane::test::kUnhurriedWaitMs));

        // Both failures are reported before the event loop runs again, and both must end up in one
        // box, in the order reported.
        m_worker->reportFailure(u"Add \u201CNotes\u201D to the watchlist"_s, "database is locked");
        m_worker->reportFailure(u"Save the note on \u201CSeven\u201D"_s, "database is locked");
        QTRY_VERIFY(failures.alert() != nullptr);
        // Polled, not compared once, since a box that is already open may list the first change
        // before the second is added. With two changes the reason stands in brackets behind each
        // one.
        QTRY_COMPARE(
            failures.alert()->text(),
            u"These changes could not be saved:\nAdd \u201CNotes\u201D to the watchlist (Another program is using "
            u"the library)\nSave the note on \u201CSeven\u201D (Another program is using the library)"_s);
        // A QPointer turns null when the box is destroyed, which is how the test sees it go in
        // either row without touching a dead object.
        const QPointer<QMessageBox> first = failures.alert();
        if (closedWithItsWindow) {
            window.reset();
        } else {
            first->button(QMessageBox::Ok)->click();
        }
        // The next failure has to wait until the first box is really gone, as a box still open
        // would gather it; a click on OK need not destroy the box at once.
        QTRY_VERIFY(first.isNull());

        // A single change after two: the heading is back in the singular, neither earlier change
        // is listed, and the reason moves from the list to the start of the informative text.
        m_worker->reportFailure(u"Remove \u201CMaps\u201D from My Apps"_s, "database or disk is full");
        QTRY_VERIFY(failures.alert() != nullptr);
        QCOMPARE(failures.alert()->text(), u"This change could not be saved:\nRemove \u201CMaps\u201D from My Apps"_s);
        QVERIFY(failures.alert()->informativeText().startsWith(u"The disk is full.\n"_s));
        delete failures.alert();
    }

    void eachChangeKeepsItsOwnReasonAndOnlyALockAsksToTryAgain_data()
    {
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");
        const QString locked = u"database is locked"_s;
        const QString full = u"database or disk is full"_s;
        const QString holds = u"Korvane shows what your library holds."_s;
        QTest::newRow("one, the lock held")
            << QStringList{locked} << u"Change Not Saved"_s
            << u"This change could not be saved:\nDelete \u201CTools\u201D"_s
            << u"Another program is using the library.\n"_s + holds + u" Try the change again in a moment."_s;
        QTest::newRow("one, the disk full")
            << QStringList{full} << u"Change Not Saved"_s
            << u"This change could not be saved:\nDelete \u201CTools\u201D"_s << u"The disk is full.\n"_s + holds;
        // The two mixed rows hold the same reasons in opposite order, so a reason tied to the
        // wrong change, or advice taken only from the first or last failure, shows up in one of
        // them.
        QTest::newRow("a lock, then a full disk")
            << QStringList{locked, full} << u"Changes Not Saved"_s
            << u"These changes could not be saved:\nDelete \u201CTools\u201D (Another program is using the library)\n"
               u"Remove all library data (The disk is full)"_s
            << holds + u" Try those the store was locked for again in a moment."_s;
        QTest::newRow("a full disk, then a lock")
            << QStringList{full, locked} << u"Changes Not Saved"_s
            << u"These changes could not be saved:\nDelete \u201CTools\u201D (The disk is full)\n"
               u"Remove all library data (Another program is using the library)"_s
            << holds + u" Try those the store was locked for again in a moment."_s;
        // Equal reasons are still written behind each change, and without a lock among them the
        // informative text ends after the sentence on what the library holds.
        QTest::newRow("two full disks") << QStringList{full, full} << u"Changes Not Saved"_s
                                        << u"These changes could not be saved:\nDelete \u201CTools\u201D "
                                           u"(The disk is full)\nRemove all library data (The disk is full)"_s
                                        << holds;
    }

    // A delete refused on the lock and a removal refused on a full disk: each is listed with why,
    // and waiting is offered only for what a lock refused.
    void eachChangeKeepsItsOwnReasonAndOnlyALockAsksToTryAgain()
    {
        QFETCH(QStringList, reasons);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, informative);
        SaveFailureAlert failures(*m_worker);
        const QStringList changes{u"Delete \u201CTools\u201D"_s, u"Remove all library data"_s};
        // A row with one reason reports only the first change. A row may hold at most two reasons,
        // as changes has two entries and at() needs a valid index.
        for (qsizetype i = 0; i < reasons.size(); ++i) {
            m_worker->reportFailure(changes.at(i), reasons.at(i).toStdString());
        }
        // While there is no box the left side is an empty string, so polling neither dereferences
        // null nor matches too early. Once the full list is there, title and informative text can
        // be compared directly.
        QTRY_COMPARE(failures.alert() ? failures.alert()->text() : QString(), text);
        QCOMPARE(failures.alert()->windowTitle(), title);
        QCOMPARE(failures.alert()->informativeText(), informative);
        delete failures.alert();
    }

    void settingsRefusedTogetherSayWhatAppliesMeanwhile_data()
    {
        QTest::addColumn<bool>("storefrontUntilQuit");
        QTest::addColumn<bool>("platformUntilQuit");
        QTest::addColumn<QString>("lines");
        // The %1 in each advice stands for the path of the settings file, known only once the test
        // has made its folder.
        QTest::addColumn<QString>("advice");
        // REASON: the system's, which differs as the folder is refused by permission or by the immutable flag.
        const QString storefront = u"Change the storefront (REASON)"_s;
        const QString platform = u"Change the platform (REASON)"_s;
        const QString marked = u", until Korvane quits"_s;
        QTest::newRow("both stay as stored")
            << false << false << storefront + u'\n' + platform << u"Settings stay as they are stored in %1."_s;
        QTest::newRow("both apply until Korvane quits")
            << true << true << storefront + marked + u'\n' + platform + marked
            << u"Your choices apply until Korvane quits; %1 keeps the settings stored before."_s;
        // With mixed outcomes the advice has to refer to the mark in the list, since neither of
        // the other two sentences would hold for both settings.
        QTest::newRow("one of each") << true << false << storefront + marked + u'\n' + platform
                                     << u"Those marked \u201Cuntil Korvane quits\u201D apply until then; other "
                                        u"settings stay as they are stored in %1."_s;
    }

    // Two settings refused at once: the list marks those the screens go on with until Korvane quits,
    // and the advice says what stays as stored and what applies until then.
    void settingsRefusedTogetherSayWhatAppliesMeanwhile()
    {
        QFETCH(bool, storefrontUntilQuit);
        QFETCH(bool, platformUntilQuit);
        QFETCH(QString, lines);
        QFETCH(QString, advice);
        QTemporaryDir folder;
        const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "settings.json";
        // Set up while the folder can still be written to, so that the two set() calls below are
        // the writes that get refused.
        AppDefaults defaults(file);
        SaveFailureAlert failures(*m_worker);
        failures.tellSettingsOf(defaults);
        // Declared after folder, so it is destroyed before the QTemporaryDir removes the
        // directory.
        const test::ReadOnlyFolder readOnly(file.parent_path());
        if (!readOnly.holds()) {
            QSKIP("this file system cannot refuse the superuser a folder");
        }
        const auto refused = [](bool untilQuit) {
            return untilQuit ? AppDefaults::Refused::appliesUntilQuit : AppDefaults::Refused::storedStays;
        };
        // Each ignoreMessage() accounts for one warning, and Qt Test fails the test if an
        // announced one never comes; two refused settings therefore need two calls.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not store the setting"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not store the setting"_s));
        QSignalSpy notStored(&defaults, &AppDefaults::notStored);
        QVERIFY(!defaults.set(SettingsKeys::storefrontCountry.key, "de", refused(storefrontUntilQuit)));
        QVERIFY(!defaults.set(SettingsKeys::selectedPlatform.key, "mac", refused(platformUntilQuit)));
        QCOMPARE(notStored.size(), qsizetype(2));
        // The system's wording is taken from the first signal's third argument and passed through
        // UnsavedReason, so the test fixes no text for it. One reason serves both lines because
        // both writes meet the same locked folder.
        const QString reason = UnsavedReason::text(notStored.front().at(2).toString());
        // For the row "one of each" this gives the storefront line with the reason and ", until
        // Korvane quits", then the platform line with the reason alone. The copy leaves lines
        // itself unchanged, as replace() works in place.
        const QString expected = u"These changes could not be saved:\n"_s + QString(lines).replace(u"REASON"_s, reason);
        QTRY_COMPARE(failures.alert() != nullptr ? failures.alert()->text() : QString(), expected);
        QCOMPARE(failures.alert()->informativeText(), advice.arg(QString::fromStdString(file.string())));
        delete failures.alert();
    }
};

KORVANE_QTEST_MAIN(SaveFailureAlertTest)
#include "SaveFailureAlertTest.moc"
