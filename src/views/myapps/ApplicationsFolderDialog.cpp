#include "views/myapps/ApplicationsFolderDialog.h"

#include "app/WindowLocator.h"

#include <QFileDialog>

namespace korvane {

std::optional<std::filesystem::path> ApplicationsFolderDialog::choose(const InstalledAppScanner::FolderChoice& choice)
{
    QFileDialog dialog(WindowLocator::find(), QString::fromStdString(choice.message),
                       QString::fromStdString(choice.startFolder.string()));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(choice.prompt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().constFirst().toStdString());
}

} // namespace korvane
