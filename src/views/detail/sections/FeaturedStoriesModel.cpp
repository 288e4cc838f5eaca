/*
 * Holds the stories of a strip and answers a view's requests for title, artwork and tool tip.
 * Artwork is looked up when the decoration role is read: data builds the address and passes it to
 * m_images, which reports back to arrived, and arrived tells the view to read the decoration
 * again. setStories replaces the whole list in one model reset, after which earlier indexes are no
 * longer valid.
 */
#include "views/detail/sections/FeaturedStoriesModel.h"

#include "app/ShownText.h"

#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <string_view>

namespace korvane {

namespace {

constexpr std::string_view kSizePlaceholder = "{w}x{h}{c}.{f}";
// Twice the 260 by 160 that the card gives its artwork.
constexpr std::string_view kCardArtwork = "520x320bb.jpg";

} // namespace

FeaturedStoriesModel::FeaturedStoriesModel(ImageLoader& loader, QObject* parent)
    : QAbstractListModel(parent)
    , m_images([this](const std::string& url) { arrived(url); }, loader)
{}

std::optional<std::string> FeaturedStoriesModel::artworkURL(const EditorialStory& story)
{
    if (!story.artworkTemplate) {
        return std::nullopt;
    }
    std::string url = *story.artworkTemplate;
    // The search resumes behind the inserted text. "a/{w}x{h}{c}.{f}" becomes "a/520x320bb.jpg"; a
    // template without the placeholder comes back unchanged.
    for (std::size_t at = url.find(kSizePlaceholder); at != std::string::npos;
         at = url.find(kSizePlaceholder, at + kCardArtwork.size())) {
        url.replace(at, kSizePlaceholder.size(), kCardArtwork);
    }
    return url;
}

std::optional<QColor> FeaturedStoriesModel::backgroundColor(const std::optional<std::string>& hex)
{
    if (!hex) {
        return std::nullopt;
    }
    std::string_view digits = *hex;
    if (digits.starts_with('#')) {
        digits.remove_prefix(1);
    }
    // The leading # is optional. Checking the length and the digits first means stoul cannot throw
    // or stop early; the cast is needed because isxdigit is undefined for negative char values.
    if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(),
                                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    const auto value = static_cast<unsigned>(std::stoul(std::string(digits), nullptr, 16));
    // "#1A2B3C" gives red 26, green 43 and blue 60.
    return QColor::fromRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

void FeaturedStoriesModel::setStories(std::vector<EditorialStory> stories)
{
    beginResetModel();
    m_stories = std::move(stories);
    endResetModel();
}

int FeaturedStoriesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_stories.size());
}

QVariant FeaturedStoriesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const EditorialStory& shown = story(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return ShownText::lineFrom(shown.title);
    case Qt::DecorationRole:
        return m_images.image(artworkURL(shown));
    case Qt::ToolTipRole:
        // The title is store text: the tool tip shows it as plain text, as written.
        return tr("Read “%1” in the App Store").arg(ShownText::lineFrom(shown.title));
    default:
        return {};
    }
}

void FeaturedStoriesModel::arrived(const std::string& url)
{
    for (int row = 0; row < rowCount(); ++row) {
        // The loop does not stop at a match, since stories may share an address. A story without
        // artwork has no address and never matches.
        if (artworkURL(story(row)) == url) {
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
        }
    }
}

} // namespace korvane
