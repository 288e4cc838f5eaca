#pragma once

#include "components/HoverAnimation.h"
#include "models/EditorialStory.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <vector>

namespace korvane {

class FeaturedStoriesModel;
class HorizontalStrip;
class ImageLoader;

/// The store's editorial stories about an app as a strip of cards, in the given order; a click on
/// a card opens its story page when that is an https address.
class FeaturedInSection : public QWidget
{
    Q_OBJECT

public:
    using LinkOpener = std::function<void(const QUrl&)>;

    explicit FeaturedInSection(ImageLoader& loader, QWidget* parent = nullptr);

    void setStories(std::vector<EditorialStory> stories);

    /// Where a story page goes; the desktop's browser by default.
    void setLinkOpener(LinkOpener opener);

    /// Opens the story page of the card at that position; a story without an https page does nothing.
    void activate(int row);

    HorizontalStrip& strip() const { return *m_strip; }

    const FeaturedStoriesModel& model() const { return *m_model; }

    const HoverAnimation& hover() const { return m_hover; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    FeaturedStoriesModel* m_model;
    HorizontalStrip* m_strip;
    HoverAnimation m_hover;
    LinkOpener m_openLink;
};

} // namespace korvane
