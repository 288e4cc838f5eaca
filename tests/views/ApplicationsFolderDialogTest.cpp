/*
 * Drives the folder chooser through its modal dialog and checks what comes back. Each test
 * registers a callback for the dialog first, because choose() returns only once the dialog has
 * closed; the callback inspects the dialog and then accepts or rejects it. Both tests finish by
 * checking that the main window, rebuilt for each test, shows no scrim.
 */
#ifndef Q_MOC_RUN
#include "views/myapps/ApplicationsFolderDialog.h"
#endif

#include "components/FolderDialog.h"
#include "support/QtTestMain.h"
#include "support/SheetLook.h"

#include <QLabel>
#include <QTemporaryDir>

using namespace korvane;

class ApplicationsFolderDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

private slots:

    void init()
    {
        // The main window the chooser opens over.
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName("main");
        m_window->resize(900, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), korvane::test::kUnhurriedWaitMs));
    }

    void cleanup() { m_window.reset(); }

    void theChosenFolderIsReturned()
    {
        QTemporaryDir start;
        QTemporaryDir chosen;
        // The second field is expected back as the accept button's text, the third as the message
        // inside the dialog.
        const InstalledAppScanner::FolderChoice choice{start.path().toStdString(), "Choose",
                                                       "Choose the folder where your applications are kept."};
        QString title;
        QString message;
        QString accept;
        QString sheet;
        // The dialog can be inspected only while it is open, so its texts are copied out here and
        // compared after choose() returns.
        const auto watch = test::whenAModalDialogShows<FolderDialog>([&](FolderDialog& dialog) {
            title = dialog.windowTitle();
            // A hidden label yields an empty string, so the message comparison below fails if the
            // text is set but not shown.
            message = dialog.messageLabel().isVisibleTo(&dialog) ? dialog.messageLabel().text() : QString();
            accept = dialog.labelText(QFileDialog::Accept);
            sheet = test::sheetFault(dialog, *m_window);
            QCOMPARE(dialog.directory().absolutePath(), start.path());
            dialog.selectFile(chosen.path());
            // QFileDialog makes accept() protected, while QDialog has it public; the call is
            // virtual, so the file dialog's own handling still runs.
            static_cast<QDialog&>(dialog).accept();
        });
        const auto folder = ApplicationsFolderDialog::choose(choice);
        // A short title, which the window's title bar shows whole; the sentence is in the dialog.
        QCOMPARE(title, QString("Applications Folder"));
        QCOMPARE(message, QString("Choose the folder where your applications are kept."));
        QCOMPARE(accept, QString("Choose"));
        QCOMPARE(sheet, QString());
        QVERIFY(folder.has_value());
        QCOMPARE(QString::fromStdString(folder->string()), chosen.path());
        QVERIFY(!test::hasShownScrim(*m_window));
    }

    void cancellingChoosesNothing()
    {
        QTemporaryDir start;
        const auto watch = test::whenAModalDialogShows<QDialog>([](QDialog& dialog) { dialog.reject(); });
        QVERIFY(!ApplicationsFolderDialog::choose({start.path().toStdString(), "Choose", "Choose the folder"}));
        QVERIFY(!test::hasShownScrim(*m_window));
    }
};

KORVANE_QTEST_MAIN(ApplicationsFolderDialogTest)
#include "ApplicationsFolderDialogTest.moc"
