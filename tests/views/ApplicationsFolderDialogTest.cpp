#ifndef Q_MOC_RUN
#include "views/myapps/ApplicationsFolderDialog.h"
#endif

#include "support/QtTestMain.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

using namespace korvane;

namespace {

/// Acts on the folder dialog once it is shown, from inside its own event loop.
void whenTheDialogShows(const std::function<void(QFileDialog&)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        act(*dialog);
    });
}

} // namespace

class ApplicationsFolderDialogTest : public QObject
{
    Q_OBJECT

private slots:

    void theChosenFolderIsReturned()
    {
        QTemporaryDir start;
        QTemporaryDir chosen;
        const InstalledAppScanner::FolderChoice choice{start.path().toStdString(), "Choose", "Choose the folder"};
        QString title;
        QString accept;
        whenTheDialogShows([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            accept = dialog.labelText(QFileDialog::Accept);
            QCOMPARE(dialog.directory().absolutePath(), start.path());
            dialog.selectFile(chosen.path());
            static_cast<QDialog&>(dialog).accept();
        });
        const auto folder = ApplicationsFolderDialog::choose(choice);
        QCOMPARE(title, QString("Choose the folder"));
        QCOMPARE(accept, QString("Choose"));
        QVERIFY(folder.has_value());
        QCOMPARE(QString::fromStdString(folder->string()), chosen.path());
    }

    void cancellingChoosesNothing()
    {
        QTemporaryDir start;
        whenTheDialogShows([](QFileDialog& dialog) { dialog.reject(); });
        QVERIFY(!ApplicationsFolderDialog::choose({start.path().toStdString(), "Choose", "Choose the folder"}));
    }
};

KORVANE_QTEST_MAIN(ApplicationsFolderDialogTest)
#include "ApplicationsFolderDialogTest.moc"
