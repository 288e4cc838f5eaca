/*
 * Serves a strip of thumbnails from a list of addresses. A view's request for a decoration also
 * asks for the picture; when that arrives, the rows drawing it are announced as changed and the
 * view reads them again.
 */
#include "views/detail/sections/ScreenshotStripModel.h"

#include "services/ArtworkAddress.h"

namespace korvane {

ScreenshotStripModel::ScreenshotStripModel(ImageLoader& loader, QObject* parent)
    : QAbstractListModel(parent)
    , m_images([this](const std::string& url) { arrived(url); }, loader)
{}

void ScreenshotStripModel::setUrls(std::vector<std::string> urls)
{
    beginResetModel();
    m_urls = std::move(urls);
    endResetModel();
}

int ScreenshotStripModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_urls.size());
}

std::string ScreenshotStripModel::thumbnailURL(int row) const
{
    return artworkURL(m_urls[static_cast<std::size_t>(row)], kThumbnailPixels);
}

QVariant ScreenshotStripModel::data(const QModelIndex& index, int role) const
{
    // A row past the end must stop here, since thumbnailURL() indexes the list unchecked.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case Qt::DecorationRole:
        return m_images.image(thumbnailURL(index.row()));
    case Qt::ToolTipRole:
        return tr("Click to view full size");
    case Qt::AccessibleTextRole:
        return tr("Screenshot %1 of %2").arg(index.row() + 1).arg(rowCount());
    default:
        return {};
    }
}

void ScreenshotStripModel::arrived(const std::string& url)
{
    // Goes through all rows without stopping at a match, as rows with the same address wait for
    // the same picture.
    for (int row = 0; row < rowCount(); ++row) {
        if (thumbnailURL(row) == url) {
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
        }
    }
}

} // namespace korvane
