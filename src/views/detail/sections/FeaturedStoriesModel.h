#pragma once

#include "components/ArtworkRequests.h"
#include "models/EditorialStory.h"

#include <QAbstractListModel>
#include <QColor>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class ImageLoader;

/// The editorial stories of a strip of cards, one row per story in the given order. The decoration
/// is the story's artwork once loaded. Main thread.
class FeaturedStoriesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit FeaturedStoriesModel(ImageLoader& loader, QObject* parent = nullptr);

    /// The artwork address: the template's "{w}x{h}{c}.{f}" filled in for a 520 × 320 JPEG.
    static std::optional<std::string> artworkURL(const EditorialStory& story);

    /// The story's background colour from its "#RRGGBB" text; nothing for any other form.
    static std::optional<QColor> backgroundColor(const std::optional<std::string>& hex);

    void setStories(std::vector<EditorialStory> stories);

    const std::vector<EditorialStory>& stories() const { return m_stories; }

    const EditorialStory& story(int row) const { return m_stories.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void arrived(const std::string& url);

    std::vector<EditorialStory> m_stories;
    mutable ArtworkRequests m_images;
};

} // namespace korvane
