/*
 * Passes a scan's folder request to the shared folder chooser, over the window that
 * WindowLocator::find gives, converting texts and start path from std strings to QString on the
 * way in and the picked folder back on the way out.
 */
#include "views/myapps/ApplicationsFolderDialog.h"

#include "app/WindowLocator.h"
#include "components/FolderDialog.h"

#include <QCoreApplication>

namespace korvane {

std::optional<std::filesystem::path> ApplicationsFolderDialog::choose(const InstalledAppScanner::FolderChoice& choice)
{
    const FolderDialog::Texts texts{
        QCoreApplication::translate("ApplicationsFolderDialog", "Applications Folder"),
        QString::fromStdString(choice.message),
        QString::fromStdString(choice.prompt),
    };
    const auto folder =
        FolderDialog::choose(WindowLocator::find(), texts, QString::fromStdString(choice.startFolder.string()));
    if (!folder) {
        return std::nullopt;
    }
    return std::filesystem::path(folder->toStdString());
}

} // namespace korvane
