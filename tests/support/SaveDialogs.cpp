/*
 * Fills in a save dialog from a callback, because the code that opens a modal dialog may be
 * blocked until it closes.
 */
#include "support/SaveDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

namespace korvane::test {

std::unique_ptr<ModalDialogWatch> saveInNextDialog(const QString& folder, const QString& typed)
{
    return whenAModalDialogShows<QFileDialog>([folder, typed](QFileDialog& dialog) {
        dialog.setDirectory(folder);
        // This object name belongs to Qt's own dialog, not to a native one.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) {
            QTest::qFail("the save dialog has no name field", __FILE__, __LINE__);
            // Closes the dialog so that a caller waiting in exec() returns.
            dialog.reject();
            return;
        }
        if (!typed.isEmpty()) {
            name->selectAll();
            QTest::keyClicks(name, typed);
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
}

QStringList fileNamesIn(const QString& folder)
{
    // Hidden files are included, so a leftover whose name starts with a dot shows up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace korvane::test
