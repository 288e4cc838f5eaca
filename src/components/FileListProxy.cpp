#include "components/FileListProxy.h"

#include "models/ByteCountFormatter.h"
#include "models/Date.h"
#include "models/UserLocale.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace korvane {

namespace {

// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

} // namespace

void FileListProxy::attachTo(QFileDialog& dialog)
{
    dialog.setProxyModel(new FileListProxy(&dialog));
    // Qt's column is as wide as its own short dates, narrower than ours.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        details->header()->setSectionResizeMode(kDateColumn, QHeaderView::ResizeToContents);
    }
}

QVariant FileListProxy::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole) {
        if (const std::optional<QString> text = detailText(mapToSource(index))) {
            return *text;
        }
    }
    return QIdentityProxyModel::data(index, role);
}

std::optional<QString> FileListProxy::detailText(const QModelIndex& sourceIndex) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || !sourceIndex.isValid()) {
        return std::nullopt;
    }
    if (sourceIndex.column() == kSizeColumn && !files->isDir(sourceIndex)) {
        return QString::fromStdString(fileByteCountText(files->size(sourceIndex)));
    }
    if (sourceIndex.column() == kDateColumn) {
        const QDateTime modified = files->lastModified(sourceIndex);
        if (modified.isValid()) {
            const Date date = Date::fromUnixTime(static_cast<double>(modified.toMSecsSinceEpoch()) / 1000.0);
            return QString::fromStdString(UserLocale::abbreviatedDateTime(date));
        }
    }
    return std::nullopt;
}

} // namespace korvane
