#pragma once

#include "components/ArtworkRequests.h"

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace korvane {

class ImageLoader;

/// The screenshots of a strip of thumbnails, one row per address in order (an address listed twice
/// gives two rows). The decoration is the thumbnail once loaded, asked of the image server at 900
/// pixels on its longer side. Main thread.
class ScreenshotStripModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kThumbnailPixels = 900;

    explicit ScreenshotStripModel(ImageLoader& loader, QObject* parent = nullptr);

    void setUrls(std::vector<std::string> urls);

    const std::vector<std::string>& urls() const { return m_urls; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::string thumbnailURL(int row) const;
    void arrived(const std::string& url);

    std::vector<std::string> m_urls;
    mutable ArtworkRequests m_images;
};

} // namespace korvane
