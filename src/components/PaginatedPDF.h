#pragma once

#include <QByteArray>
#include <QPalette>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace korvane {

/// Turns views into PDF documents of fixed-size pages at 72 dots per inch, so one unit is one point.
/// Views are drawn as vectors with a light palette whatever the desktop's theme. Nothing touches files
/// or the printer: the result is the document's bytes. The views draw here, on the main thread; their
/// drawing is recorded and reaches the document (or the printer) in a thread of its own, with fonts of
/// its own, so that writing a document leaves the window's text as it drew.
class PaginatedPDF
{
public:
    /// Page size and blank border, in points.
    struct Geometry
    {
        double pageWidth = 0;
        double pageHeight = 0;
        double margin = 0;

        double printableWidth() const { return pageWidth - 2 * margin; }

        double printableHeight() const { return pageHeight - 2 * margin; }
    };

    /// A view laid out at a width: its size, and how to draw it from its top-left corner downwards.
    struct Block
    {
        QSizeF size;
        std::function<void(QPainter&)> draw;
        /// A heading: it stands on the page of the block after it.
        bool keepWithNext = false;
    };

    /// Where one block, or one slice of a block taller than a page, lands.
    struct Placement
    {
        std::size_t block = 0;
        int page = 0;
        /// The y of the block's top edge on the page, from the page's top; above the top margin for
        /// later slices of a tall block.
        double top = 0;
        /// Slices of a tall block are clipped to the printable area.
        bool clipped = false;

        bool operator==(const Placement&) const = default;
    };

    struct FlowPlan
    {
        int pageCount = 0;
        std::vector<Placement> placements;
    };

    /// How the one-view document is laid out: the scale of the view and the number of pages.
    struct ScaledPlan
    {
        double scale = 1;
        int pageCount = 1;
    };

    /// Blocks flowed down the pages in order: a block that does not fit the rest of a page starts the
    /// next, a block taller than a page starts at the top of one and is sliced over as many as it needs
    /// (the page after it starts fresh), a block of no height takes no space. A block that keeps with the
    /// next (`keepsWithNext`, false where it has no entry) starts the next page with it when the two do
    /// not fit the rest of the page, as do the blocks it follows that keep with it; a block taller than a
    /// page goes on under them. Nothing when the printable area is empty, there are no blocks, or a height
    /// is not finite.
    static std::optional<FlowPlan> flow(const std::vector<double>& heights, const Geometry& geometry,
                                        const std::vector<bool>& keepsWithNext = {});

    /// The flowed document of the views, each laid out at the printable width in the light palette.
    static std::optional<QByteArray> render(const std::vector<QWidget*>& views, const Geometry& geometry);
    static std::optional<QByteArray> render(const std::vector<Block>& blocks, const Geometry& geometry);

    /// The flowed blocks drawn onto any paged device (a printer), one point being 1/72 inch there.
    /// False when there is nothing to flow or the device cannot be painted on.
    static bool paint(const std::vector<Block>& blocks, const Geometry& geometry, QPagedPaintDevice& device);

    /// One view narrowed to the printable width (never enlarged); shrunk onto one page when that takes
    /// no more than `shrinkFraction` of the width scale (unless `neverShrink`), otherwise sliced over
    /// pages. Nothing for an empty view or printable area, or a size that is not finite.
    static std::optional<ScaledPlan> scaledPlan(QSizeF content, const Geometry& geometry, double shrinkFraction,
                                                bool neverShrink);
    static std::optional<QByteArray> writeScaledPages(const std::function<void(QPainter&)>& draw, QSizeF content,
                                                      const Geometry& geometry, double shrinkFraction,
                                                      bool neverShrink);

    /// A vertical stretch of content, from its top edge to its bottom edge.
    struct Span
    {
        double top = 0;
        double bottom = 0;
    };

    /// Where each page's part of content `height` tall starts when a page holds `room` of it: the first
    /// at 0, each ending at the lowest edge of the `pieces` it holds that no piece crosses, or where its
    /// room ends when there is none. Nothing when the room or height is not positive and finite.
    static std::optional<std::vector<double>> pageTops(double height, double room, const std::vector<Span>& pieces);

    /// The view laid out at its width and the height its content needs there, written widget by widget,
    /// narrowed and shrunk as `scaledPlan` says: a page ends between widgets, outside the nested layouts
    /// of a widget (whose lines belong together), and draws only the widgets that start on it, each on
    /// its own, so that no text is cut by a page's edge or written into two pages. The view keeps its
    /// palette.
    static std::optional<QByteArray> writeViewPages(QWidget& view, const Geometry& geometry, double shrinkFraction);

    /// Lays the view out at the width in the light palette and draws it from there.
    static Block blockFromView(QWidget& view, double width);

    /// Dark text on white, for paper.
    static QPalette lightPalette();
};

} // namespace korvane
