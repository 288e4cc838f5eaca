#include "components/SaveFailureAlert.h"

#include "app/StoreWorker.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"
#include "support/QtTestMain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <memory>
#include <optional>

using namespace korvane;
using namespace Qt::StringLiterals;

/// The one alert of the application that tells which changes the store could not save.
class SaveFailureAlertTest : public QObject
{
    Q_OBJECT

    std::optional<Store> m_store;
    std::unique_ptr<StoreWorker> m_worker;

private slots:

    void init()
    {
        static int opened = 0;
        m_store.emplace(Store::open(AppPaths::dataDir() / ("alert-" + std::to_string(++opened) + ".store")));
        m_worker = std::make_unique<StoreWorker>(*m_store);
    }

    void cleanup()
    {
        m_worker.reset();
        m_store.reset();
    }

    void anAlertOpenGathersTheChangesThatFollowAndTheNextOneStartsAfresh_data()
    {
        QTest::addColumn<bool>("closedWithItsWindow");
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
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        m_worker->reportFailure(u"Add \u201CNotes\u201D to the watchlist"_s, "database is locked");
        m_worker->reportFailure(u"Save the note on \u201CSeven\u201D"_s, "database is locked");
        QTRY_VERIFY(failures.alert() != nullptr);
        QTRY_COMPARE(failures.alert()->text(),
                     u"These changes could not be saved:\nAdd \u201CNotes\u201D to the watchlist\n"
                     u"Save the note on \u201CSeven\u201D"_s);
        const QPointer<QMessageBox> first = failures.alert();
        if (closedWithItsWindow) {
            window.reset();
        } else {
            first->button(QMessageBox::Ok)->click();
        }
        QTRY_VERIFY(first.isNull());

        m_worker->reportFailure(u"Remove \u201CMaps\u201D from My Apps"_s, "database or disk is full");
        QTRY_VERIFY(failures.alert() != nullptr);
        QCOMPARE(failures.alert()->text(), u"This change could not be saved:\nRemove \u201CMaps\u201D from My Apps"_s);
        QVERIFY(failures.alert()->informativeText().startsWith(u"database or disk is full.\n"_s));
        delete failures.alert();
    }
};

KORVANE_QTEST_MAIN(SaveFailureAlertTest)
#include "SaveFailureAlertTest.moc"
