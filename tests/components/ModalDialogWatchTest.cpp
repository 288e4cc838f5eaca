// The tests' watch for the next modal dialog: it hands on the dialog it waits for and nothing after
// the test that set it up is gone.
#include "support/QtTestMain.h"
#include "support/SheetLook.h"

#include <QDialog>
#include <QMessageBox>
#include <memory>

using namespace korvane;

class ModalDialogWatchTest : public QObject
{
    Q_OBJECT

private slots:

    void theNextModalDialogIsHandedOnOnce()
    {
        int handed = 0;
        const auto watch = test::whenAModalDialogShows<QMessageBox>([&handed](QMessageBox& box) {
            ++handed;
            box.reject();
        });
        QMessageBox first(QMessageBox::Information, QStringLiteral("First"), QStringLiteral("First"));
        first.exec();
        QVERIFY(watch->sawDialog());
        QCOMPARE(handed, 1);
        QDialog second;
        second.setModal(true);
        second.show();
        QCoreApplication::processEvents();
        QCOMPARE(handed, 1);
    }

    // The action refers to the locals of a scope that has ended by the time a dialog shows.
    void aWatchGoneBeforeAnyDialogShowsNeverActs()
    {
        auto handed = std::make_shared<bool>(false);
        {
            const auto watch = test::whenAModalDialogShows<QDialog>([handed](QDialog&) { *handed = true; });
            QVERIFY(!watch->sawDialog());
        }
        QDialog later;
        later.setModal(true);
        later.show();
        QCoreApplication::processEvents();
        QVERIFY(!*handed);
    }
};

KORVANE_QTEST_MAIN(ModalDialogWatchTest)
#include "ModalDialogWatchTest.moc"
