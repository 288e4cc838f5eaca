#include "components/PaginatedPDF.h"

#include "components/ColourGlyphs.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QStyle>
#include <QTextLayout>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>

namespace korvane {

namespace {

/// More pages than any document of ours needs; a taller plan is a failure, not a document.
constexpr double kMaximumPages = 10000;
/// How far above a whole number a page count may lie from rounding alone: content shrunk to fit one
/// page can measure 1.0000000000000002 pages.
constexpr double kPageTolerance = 1e-9;

bool hasPrintableArea(const PaginatedPDF::Geometry& geometry)
{
    return std::isfinite(geometry.pageWidth) && std::isfinite(geometry.pageHeight) && std::isfinite(geometry.margin) &&
           geometry.printableWidth() > 0 && geometry.printableHeight() > 0;
}

/// Runs `work` in a thread of its own and waits for it. Text drawn there takes fonts of that thread: a
/// PDF writer (a printer's too) that embeds a font sets the size of the font file's face, which every
/// font of the thread shares, and leaves a colour font's (an emoji's) at a size it holds no pictures
/// for, so that the window's flags and emoji would draw as slivers until Korvane restarts.
template <class Result>
Result inThreadOfItsOwn(const std::function<Result()>& work)
{
    Result result{};
    const std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
    thread->start();
    thread->wait();
    return result;
}

/// Draws the pages recorded in points onto the device, from its first page on.
bool playPages(const std::deque<QPicture>& pages, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (index > 0) {
            device.newPage();
        }
        const QPicture& page = pages[index];
        painter.save();
        // A recording enlarges itself from its resolution to the device's, and the painter draws in
        // points already.
        painter.scale(double(page.logicalDpiX()) / device.logicalDpiX(),
                      double(page.logicalDpiY()) / device.logicalDpiY());
        painter.drawPicture(QPointF(0, 0), page);
        painter.restore();
    }
    return painter.end();
}

/// The pages of a document as the views draw them, one unit a point, recorded as pictures: they reach
/// the paper in a thread of their own (`inThreadOfItsOwn`), as text and shapes. Begins on the first page.
class RecordedPages
{
public:
    RecordedPages() { m_painter.begin(&m_pages.emplace_back()); }

    void newPage()
    {
        m_painter.end();
        m_painter.begin(&m_pages.emplace_back());
    }

    QPainter& painter() { return m_painter; }

    /// Ends the recording.
    const std::deque<QPicture>& pages()
    {
        if (m_painter.isActive()) {
            m_painter.end();
        }
        return m_pages;
    }

private:
    std::deque<QPicture> m_pages;
    QPainter m_painter;
};

/// A PDF document of pages exactly the geometry's, in points, recorded until `finish` writes it.
class PdfDocument
{
public:
    explicit PdfDocument(const PaginatedPDF::Geometry& geometry)
        : m_geometry(geometry)
    {}

    void newPage() { m_recording.newPage(); }

    QPainter& painter() { return m_recording.painter(); }

    std::optional<QByteArray> finish()
    {
        const std::deque<QPicture>& pages = m_recording.pages();
        const PaginatedPDF::Geometry& geometry = m_geometry;
        return inThreadOfItsOwn<std::optional<QByteArray>>([&pages, &geometry]() -> std::optional<QByteArray> {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setResolution(72);
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(geometry.pageWidth, geometry.pageHeight),
                                                       QPageSize::Point, QString(), QPageSize::ExactMatch),
                                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
            writer.setCreator(QStringLiteral("Korvane"));
            if (!playPages(pages, writer)) {
                return std::nullopt;
            }
            buffer.close();
            return bytes;
        });
    }

private:
    PaginatedPDF::Geometry m_geometry;
    RecordedPages m_recording;
};

std::vector<double> blockHeights(const std::vector<PaginatedPDF::Block>& blocks)
{
    std::vector<double> heights;
    for (const auto& block : blocks) {
        heights.push_back(block.size.height());
    }
    return heights;
}

std::vector<bool> blockKeeps(const std::vector<PaginatedPDF::Block>& blocks)
{
    std::vector<bool> keeps;
    for (const auto& block : blocks) {
        keeps.push_back(block.keepWithNext);
    }
    return keeps;
}

/// Draws the planned blocks page by page; `newPage` starts the next page.
void drawPlan(const PaginatedPDF::FlowPlan& plan, const std::vector<PaginatedPDF::Block>& blocks,
              const PaginatedPDF::Geometry& geometry, QPainter& painter, const std::function<void()>& newPage)
{
    const QRectF printableArea(geometry.margin, geometry.margin, geometry.printableWidth(), geometry.printableHeight());
    int page = 0;
    for (const auto& placement : plan.placements) {
        while (page < placement.page) {
            newPage();
            ++page;
        }
        painter.save();
        if (placement.clipped) {
            painter.setClipRect(printableArea);
        }
        painter.translate(geometry.margin, placement.top);
        blocks[placement.block].draw(painter);
        painter.restore();
    }
    // A tall block's last page counts as full, and may be the last page of the document.
    while (page < plan.pageCount - 1) {
        newPage();
        ++page;
    }
}

/// One widget of a view to print: where it sits in the view and the stretch of the view it covers.
struct PrintedWidget
{
    QWidget* widget = nullptr;
    QPoint offset;
    PaginatedPDF::Span span;
    /// Holds no visible widget: its edges are where a page may end.
    bool innermost = true;
};

/// Gives the view the height its content needs at its width, and lays out every widget in it, parents
/// first: a view that was never shown got no resize events, so the layouts of its inner widgets may not
/// have run at their sizes. (A window's `adjustSize` is no help: it keeps within part of the screen.)
void layOutPrintedView(QWidget& view)
{
    view.ensurePolished();
    if (QLayout* layout = view.layout()) {
        layout->activate();
    }
    const int height = view.hasHeightForWidth() ? view.heightForWidth(view.width()) : view.sizeHint().height();
    view.resize(view.width(), std::max({height, view.minimumHeight(), 0}));
    std::vector<QWidget*> widgets{&view};
    for (QWidget* child : view.findChildren<QWidget*>()) {
        widgets.push_back(child);
    }
    for (QWidget* widget : widgets) {
        if (QLayout* layout = widget->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
}

/// The visible widgets inside the view in the order they paint in: each parent before its children,
/// siblings from the bottom of the stack up.
std::vector<PrintedWidget> printedWidgets(QWidget& view)
{
    std::vector<PrintedWidget> widgets;
    for (QWidget* widget : view.findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(&view)) {
            continue;
        }
        const QPoint offset = widget->mapTo(&view, QPoint(0, 0));
        const auto children = widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        const bool innermost = std::none_of(children.begin(), children.end(), [widget](const QWidget* child) {
            return !child->isWindow() && child->isVisibleTo(widget);
        });
        widgets.push_back({widget, offset, {double(offset.y()), double(offset.y() + widget->height())}, innermost});
    }
    return widgets;
}

/// Adds the stretches of the view that the layouts nested in `layout` (of `owner`) hold, such as the
/// lines of one entry of a list, so that a page does not end between them.
void addNestedLayoutSpans(const QLayout& layout, const QWidget& owner, const QWidget& view,
                          std::vector<PaginatedPDF::Span>& spans)
{
    for (int index = 0; index < layout.count(); ++index) {
        const QLayout* nested = layout.itemAt(index)->layout();
        if (nested == nullptr) {
            continue;
        }
        const QRect area = nested->geometry();
        const int top = owner.mapTo(&view, area.topLeft()).y();
        spans.push_back({double(top), double(top + area.height())});
        addNestedLayoutSpans(*nested, owner, view, spans);
    }
}

/// The edges of the pieces that no piece crosses, ascending.
std::vector<double> uncrossedEdges(const std::vector<PaginatedPDF::Span>& pieces)
{
    std::vector<double> edges;
    for (const auto& piece : pieces) {
        for (const double edge : {piece.top, piece.bottom}) {
            if (std::isfinite(edge)) {
                edges.push_back(edge);
            }
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const auto crossed = [&pieces](double edge) {
        return std::any_of(pieces.begin(), pieces.end(),
                           [edge](const auto& piece) { return piece.top < edge && edge < piece.bottom; });
    };
    edges.erase(std::remove_if(edges.begin(), edges.end(), crossed), edges.end());
    return edges;
}

/// A wrapped plain-text label too tall for a page, laid out line by line as it wraps, so that each page
/// draws the lines that start on it: the label goes on over the pages it needs, and no line is lost
/// below a page's foot or drawn (hidden) on two pages.
class PageSplitLabel
{
public:
    PageSplitLabel(const QLabel& label, QPoint offset)
        : m_label(label)
        , m_layout(label.text(), label.font(), &label)
    {
        const QRect contents = label.contentsRect();
        QTextOption option(QStyle::visualAlignment(label.layoutDirection(), label.alignment()));
        // A word wider than the label breaks rather than running out of the page.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        const double leading = QFontMetricsF(label.font(), &label).leading();
        double y = 0;
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(contents.width());
            y += std::max(leading, 0.0);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout.endLayout();
        m_origin = QPointF(offset + contents.topLeft());
    }

    /// Each line's stretch of the view.
    std::vector<PaginatedPDF::Span> lineSpans() const
    {
        std::vector<PaginatedPDF::Span> spans;
        for (int index = 0; index < m_layout.lineCount(); ++index) {
            const QRectF line = m_layout.lineAt(index).rect().translated(m_origin);
            spans.push_back({line.top(), line.bottom()});
        }
        return spans;
    }

    /// Draws the lines whose tops lie in the view's stretch from `top` to before `bottom`.
    void drawLines(QPainter& painter, double top, double bottom) const
    {
        painter.save();
        painter.setPen(m_label.palette().color(m_label.foregroundRole()));
        for (int index = 0; index < m_layout.lineCount(); ++index) {
            const QTextLine line = m_layout.lineAt(index);
            const double lineTop = m_origin.y() + line.y();
            if (lineTop >= top && lineTop < bottom) {
                line.draw(&painter, m_origin);
            }
        }
        painter.restore();
    }

private:
    const QLabel& m_label;
    QTextLayout m_layout;
    QPointF m_origin;
};

/// Whether the printed widget is a wrapped plain-text label taller than a page's `room`.
bool isPageSplitLabel(const QWidget& widget, double room)
{
    const auto* label = qobject_cast<const QLabel*>(&widget);
    return label != nullptr && label->wordWrap() && widget.height() > room && !label->text().isEmpty() &&
           (label->textFormat() == Qt::PlainText ||
            (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())));
}

bool keepsWith(const std::vector<bool>& keepsWithNext, std::size_t index)
{
    return index < keepsWithNext.size() && keepsWithNext[index];
}

/// The height of the block at `index` with the blocks it keeps with on one page: those after it up to
/// the first that keeps with none, that one included.
double heightKeptTogether(const std::vector<double>& heights, const std::vector<bool>& keepsWithNext, std::size_t index)
{
    double together = 0;
    for (std::size_t next = index; next < heights.size(); ++next) {
        if (heights[next] <= 0) {
            continue;
        }
        together += heights[next];
        if (!keepsWith(keepsWithNext, next)) {
            break;
        }
    }
    return together;
}

} // namespace

std::optional<PaginatedPDF::FlowPlan> PaginatedPDF::flow(const std::vector<double>& heights, const Geometry& geometry,
                                                         const std::vector<bool>& keepsWithNext)
{
    const auto finite = [](double height) {
        return std::isfinite(height);
    };
    if (!hasPrintableArea(geometry) || heights.empty() || !std::all_of(heights.begin(), heights.end(), finite)) {
        return std::nullopt;
    }
    const double printable = geometry.printableHeight();
    FlowPlan plan;
    plan.pageCount = 1;
    double cursor = 0;
    const auto newPage = [&] {
        ++plan.pageCount;
        cursor = 0;
    };
    // Whether the block placed last keeps with the one being placed.
    bool keptWithAbove = false;
    for (std::size_t index = 0; index < heights.size(); ++index) {
        const double height = heights[index];
        if (height <= 0) {
            continue;
        }
        if (!keptWithAbove && cursor > 0 && cursor + heightKeptTogether(heights, keepsWithNext, index) > printable) {
            newPage();
        }
        keptWithAbove = keepsWith(keepsWithNext, index);
        if (height > printable) {
            // Under the blocks that keep with it, a tall block starts where they end.
            const double start = cursor;
            const double slices = std::ceil((start + height) / printable);
            if (slices > kMaximumPages) {
                return std::nullopt;
            }
            for (int slice = 0; slice < static_cast<int>(slices); ++slice) {
                if (slice > 0) {
                    newPage();
                }
                plan.placements.push_back(
                    {index, plan.pageCount - 1, geometry.margin + start - slice * printable, true});
            }
            cursor = printable;
            continue;
        }
        if (cursor + height > printable) {
            newPage();
        }
        plan.placements.push_back({index, plan.pageCount - 1, geometry.margin + cursor, false});
        cursor += height;
    }
    return plan;
}

std::optional<QByteArray> PaginatedPDF::render(const std::vector<Block>& blocks, const Geometry& geometry)
{
    const auto plan = flow(blockHeights(blocks), geometry, blockKeeps(blocks));
    if (!plan) {
        return std::nullopt;
    }
    PdfDocument document(geometry);
    drawPlan(*plan, blocks, geometry, document.painter(), [&document] { document.newPage(); });
    return document.finish();
}

bool PaginatedPDF::paint(const std::vector<Block>& blocks, const Geometry& geometry, QPagedPaintDevice& device)
{
    const auto plan = flow(blockHeights(blocks), geometry, blockKeeps(blocks));
    if (!plan) {
        return false;
    }
    // A widget drawn straight onto a printer would reach it as one picture at the printer's resolution;
    // its recorded drawing plays there as text and shapes.
    RecordedPages recording;
    drawPlan(*plan, blocks, geometry, recording.painter(), [&recording] { recording.newPage(); });
    const std::deque<QPicture>& pages = recording.pages();
    return inThreadOfItsOwn<bool>([&pages, &device] { return playPages(pages, device); });
}

std::optional<QByteArray> PaginatedPDF::render(const std::vector<QWidget*>& views, const Geometry& geometry)
{
    if (!hasPrintableArea(geometry)) {
        return std::nullopt;
    }
    std::vector<Block> blocks;
    for (QWidget* view : views) {
        blocks.push_back(blockFromView(*view, geometry.printableWidth()));
    }
    return render(blocks, geometry);
}

std::optional<PaginatedPDF::ScaledPlan> PaginatedPDF::scaledPlan(QSizeF content, const Geometry& geometry,
                                                                 double shrinkFraction, bool neverShrink)
{
    const double width = content.width();
    const double height = content.height();
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 || !hasPrintableArea(geometry)) {
        return std::nullopt;
    }
    double scale = std::min(geometry.printableWidth() / width, 1.0);
    if (!neverShrink) {
        const double fit = geometry.printableHeight() / height;
        if (scale > fit && shrinkFraction * scale <= fit) {
            scale = fit;
        }
    }
    const double pages = std::ceil(height * scale / geometry.printableHeight() - kPageTolerance);
    if (!std::isfinite(pages) || pages > kMaximumPages) {
        return std::nullopt;
    }
    return ScaledPlan{scale, std::max(1, static_cast<int>(pages))};
}

std::optional<QByteArray> PaginatedPDF::writeScaledPages(const std::function<void(QPainter&)>& draw, QSizeF content,
                                                         const Geometry& geometry, double shrinkFraction,
                                                         bool neverShrink)
{
    const auto plan = scaledPlan(content, geometry, shrinkFraction, neverShrink);
    if (!plan) {
        return std::nullopt;
    }
    PdfDocument document(geometry);
    QPainter& painter = document.painter();
    const double printable = geometry.printableHeight();
    for (int page = 0; page < plan->pageCount; ++page) {
        if (page > 0) {
            document.newPage();
        }
        painter.save();
        painter.setClipRect(QRectF(geometry.margin, geometry.margin, geometry.printableWidth(), printable));
        painter.translate(geometry.margin, geometry.margin - page * printable);
        painter.scale(plan->scale, plan->scale);
        draw(painter);
        painter.restore();
    }
    return document.finish();
}

std::optional<std::vector<double>> PaginatedPDF::pageTops(double height, double room, const std::vector<Span>& pieces)
{
    if (!std::isfinite(height) || !std::isfinite(room) || height <= 0 || room <= 0) {
        return std::nullopt;
    }
    const std::vector<double> edges = uncrossedEdges(pieces);
    std::vector<double> tops{0};
    while ((height - tops.back()) / room > 1 + kPageTolerance) {
        const double top = tops.back();
        const double limit = top + room;
        const auto beyond = std::upper_bound(edges.begin(), edges.end(), limit);
        const bool holdsAnEdge = beyond != edges.begin() && *std::prev(beyond) > top;
        tops.push_back(holdsAnEdge ? *std::prev(beyond) : limit);
        if (static_cast<double>(tops.size()) > kMaximumPages) {
            return std::nullopt;
        }
    }
    return tops;
}

std::optional<QByteArray> PaginatedPDF::writeViewPages(QWidget& view, const Geometry& geometry, double shrinkFraction)
{
    layOutPrintedView(view);
    const auto plan = scaledPlan(QSizeF(view.size()), geometry, shrinkFraction, false);
    if (!plan) {
        return std::nullopt;
    }
    const double room = geometry.printableHeight() / plan->scale;
    const std::vector<PrintedWidget> widgets = printedWidgets(view);
    std::map<const QWidget*, std::unique_ptr<PageSplitLabel>> splitLabels;
    std::vector<Span> splitSpans;
    for (const PrintedWidget& printed : widgets) {
        if (printed.innermost && isPageSplitLabel(*printed.widget, room)) {
            splitLabels[printed.widget] =
                std::make_unique<PageSplitLabel>(*static_cast<const QLabel*>(printed.widget), printed.offset);
            splitSpans.push_back(printed.span);
        }
    }
    std::vector<Span> pieces;
    if (const QLayout* layout = view.layout()) {
        addNestedLayoutSpans(*layout, view, view, pieces);
    }
    for (const PrintedWidget& printed : widgets) {
        if (const auto split = splitLabels.find(printed.widget); split != splitLabels.end()) {
            const std::vector<Span> lines = split->second->lineSpans();
            pieces.insert(pieces.end(), lines.begin(), lines.end());
        } else if (printed.innermost) {
            pieces.push_back(printed.span);
        }
        if (const QLayout* layout = printed.widget->layout()) {
            addNestedLayoutSpans(*layout, *printed.widget, view, pieces);
        }
    }
    // What holds a split label whole (its cell, the nested layout round it) no longer keeps a page from
    // ending between its lines.
    std::erase_if(pieces, [&splitSpans](const Span& piece) {
        return std::any_of(splitSpans.begin(), splitSpans.end(), [&piece](const Span& split) {
            return piece.top <= split.top && piece.bottom >= split.bottom;
        });
    });
    const auto tops = pageTops(view.height(), room, pieces);
    if (!tops) {
        return std::nullopt;
    }
    PdfDocument document(geometry);
    QPainter& painter = document.painter();
    for (std::size_t page = 0; page < tops->size(); ++page) {
        if (page > 0) {
            document.newPage();
        }
        const double top = (*tops)[page];
        const double bottom = page + 1 < tops->size() ? (*tops)[page + 1] : std::numeric_limits<double>::infinity();
        painter.save();
        painter.translate(geometry.margin, geometry.margin);
        painter.scale(plan->scale, plan->scale);
        painter.translate(0, -top);
        // Each widget is drawn by itself, without its children and under no clip: a widget of another
        // page is not drawn at all, since a clip hides text from the eye but not from the page's text. A
        // label taller than a page draws the lines that start on each.
        for (const PrintedWidget& printed : widgets) {
            if (const auto split = splitLabels.find(printed.widget); split != splitLabels.end()) {
                split->second->drawLines(painter, top, bottom);
            } else if (printed.span.top >= top && printed.span.top < bottom) {
                printed.widget->render(&painter, printed.offset, QRegion(), QWidget::RenderFlags());
                drawColourGlyphsOver(*printed.widget, painter, printed.offset);
            }
        }
        painter.restore();
    }
    return document.finish();
}

PaginatedPDF::Block PaginatedPDF::blockFromView(QWidget& view, double width)
{
    view.setPalette(lightPalette());
    view.ensurePolished();
    if (QLayout* layout = view.layout()) {
        layout->activate();
    }
    const int columns = static_cast<int>(std::floor(width));
    const int height = view.hasHeightForWidth() ? view.heightForWidth(columns) : view.sizeHint().height();
    view.resize(columns, std::max(height, 0));
    if (QLayout* layout = view.layout()) {
        layout->activate();
    }
    QWidget* target = &view;
    return {QSizeF(view.width(), view.height()), [target](QPainter& painter) {
                target->render(&painter, QPoint(), QRegion(),
                               QWidget::RenderFlags(QWidget::DrawChildren | QWidget::DrawWindowBackground));
                drawColourGlyphsOfLabelsOver(*target, painter, QPoint());
            }};
}

QPalette PaginatedPDF::lightPalette()
{
    QPalette palette(QColor(0xf0, 0xf0, 0xf0), Qt::white);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
        palette.setColor(group, QPalette::ToolTipBase, Qt::white);
        palette.setColor(group, QPalette::ToolTipText, Qt::black);
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        palette.setColor(group, QPalette::Link, QColor(0x0b, 0x57, 0xd0));
        palette.setColor(group, QPalette::Highlight, QColor(0x38, 0x74, 0xd8));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
    }
    return palette;
}

} // namespace korvane
