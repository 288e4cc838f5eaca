/*
 * Rewrites two columns of a Qt file dialog's list, size and modification date, and leaves the rest
 * to Qt. attachTo puts the proxy between the dialog and its file model; from then on the view asks
 * data for a cell's text, which tries detailText first and falls back to the base class when that
 * gives nothing. The column numbers and the questions put to the source hold only for a
 * QFileSystemModel.
 */
#include "components/FileListProxy.h"

#include "models/ByteCountFormatter.h"
#include "models/Date.h"
#include "models/LocalTime.h"
#include "models/UserLocale.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

namespace korvane {

namespace {

// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

QString fileDateText(Date date)
{
    return QString::fromStdString(UserLocale::abbreviatedDateTime(date));
}

QString fileDateText(const QDateTime& moment)
{
    // Qt counts milliseconds and Date takes seconds; dividing by 1000.0 keeps the fraction, so
    // 1500 becomes 1.5.
    return fileDateText(Date::fromUnixTime(static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0));
}

} // namespace

void FileListProxy::attachTo(QFileDialog& dialog)
{
    dialog.setProxyModel(new FileListProxy(&dialog));
    // Qt's column is as wide as its own short dates, narrower than ours. Sized from a long date rather
    // than from the rows, which would make the view read every file's details as it loads.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QString longDate = fileDateText(LocalTime::moment(2026, 12, 28, 22, 59));
        const QFontMetrics metrics = details->fontMetrics();
        details->header()->resizeSection(kDateColumn,
                                         metrics.horizontalAdvance(longDate) + 2 * metrics.horizontalAdvance(u'M'));
    }
}

QVariant FileListProxy::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole) {
        // The index belongs to this proxy, while detailText asks the source model, so it is mapped
        // first.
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
    // A folder gets no text here and keeps what the base class shows.
    if (sourceIndex.column() == kSizeColumn && !files->isDir(sourceIndex)) {
        return QString::fromStdString(fileByteCountText(files->size(sourceIndex)));
    }
    if (sourceIndex.column() == kDateColumn) {
        const QDateTime modified = files->lastModified(sourceIndex);
        if (modified.isValid()) {
            return fileDateText(modified);
        }
    }
    return std::nullopt;
}

} // namespace korvane
