#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace korvane {

class FeaturedStoriesModel;
struct EditorialStory;

/// A story card, 260 wide: the artwork (or the story's colour until it is there) over the kicker,
/// the title and the tagline, on a rounded card that lifts while the pointer is over it.
class EditorialStoryCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kCardWidth = 260;
    static constexpr int kArtworkHeight = 160;
    static constexpr int kGap = 14;
    /// Room around the card for its lift and shadow.
    static constexpr int kLiftMargin = 4;

    EditorialStoryCardDelegate(const FeaturedStoriesModel& model, QObject* parent = nullptr);

    /// How far the row is into its hover look, 0 to 1.
    void setHoverProgress(std::function<double(int row)> progress);

    /// The card's height for the story's texts.
    static int cardHeight(const EditorialStory& story);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const FeaturedStoriesModel& m_model;
    std::function<double(int)> m_hoverProgress;
};

} // namespace korvane
