#pragma once

#include <QIdentityProxyModel>
#include <optional>

class QFileDialog;

namespace korvane {

/// The file list of a Qt file dialog with its sizes and dates written as Korvane writes them ("1.5 MB",
/// "Mar 5, 2026, 2:07 PM"): English with the user's formats, where Qt would write them in the system's
/// language and digits. Main thread.
class FileListProxy : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    /// Shows the dialog's files through a proxy the dialog owns, the dates' column as wide as they are.
    static void attachTo(QFileDialog& dialog);

    QVariant data(const QModelIndex& index, int role) const override;

private:
    /// The text of a size or date cell; nothing for any other cell.
    std::optional<QString> detailText(const QModelIndex& sourceIndex) const;
};

} // namespace korvane
