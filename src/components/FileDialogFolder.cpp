#include "components/FileDialogFolder.h"

#include "components/FileListProxy.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvane::FileDialogFolder {

namespace {

QString& lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString start()
{
    // A folder removed since it was used is no place to start.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) {
        return lastFolder();
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void remember(const QString& chosenFile)
{
    if (!chosenFile.isEmpty()) {
        lastFolder() = QFileInfo(chosenFile).absolutePath();
    }
}

void prepare(QFileDialog& dialog)
{
    FileListProxy::attachTo(dialog);
    dialog.setDirectory(start());
    QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog, [](const QString& path) { remember(path); });
}

} // namespace korvane::FileDialogFolder
