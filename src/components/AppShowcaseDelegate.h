#pragma once

#include "components/AppItemDelegate.h"
#include "services/ShowcasePreview.h"

namespace korvane {

class ImageLoader;
class ShowcaseRowStates;

/// Draws an app as a wide showcase row: a header (icon with its marks, rank and movement, owned mark,
/// name, tagline or category, stars, price tag) over a large preview of its screenshots, one wide
/// picture or a strip of upright ones at their true proportions.
class AppShowcaseDelegate : public AppItemDelegate
{
    Q_OBJECT

public:
    static constexpr double kArtworkSize = 64;
    static constexpr double kPadding = 14;
    static constexpr double kPreviewRatio = 1.6;

    /// The states and the loader must outlive the delegate.
    AppShowcaseDelegate(ShowcaseRowStates& states, ImageLoader& loader, QObject* parent = nullptr);

    double artworkSize() const override { return kArtworkSize; }

    int itemHeight(int width) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The text under the name: the tagline, else the category, else none.
    static std::optional<QString> secondLine(const ITunesApp& app);

    /// The words the preview box shows in place of pictures, or none while it has pictures or waits.
    static std::optional<QString> previewText(ShowcasePreview::Kind kind);

protected:
    std::vector<ItemMarkArea> layoutMarks(const QRectF& rect, const QModelIndex& index,
                                          const AppItem& item) const override;

private:
    void paintHeader(QPainter& painter, const QRectF& rect, const AppItem& item, const QPalette& palette) const;
    void paintPreview(QPainter& painter, const QRectF& box, const ITunesApp& app, const QPalette& palette) const;

    ShowcaseRowStates& m_states;
    ImageLoader& m_loader;
};

} // namespace korvane
