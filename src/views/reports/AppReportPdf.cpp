/*
 * Produces PDF bytes from a report in two separate ways. `pdf` lays out the HTML report as one
 * tall text document and cuts it into pages, while `renderPage` turns each block into a widget and
 * lets `PaginatedPDF` flow them. Both return nothing, before any layout work, when the margins use
 * up the paper.
 */
#include "views/reports/AppReportPdf.h"

#include "components/ColourGlyphs.h"
#include "models/UserLocale.h"
#include "views/reports/ReportBlockView.h"
#include "views/reports/ReportPageBreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace korvane::AppReportExporter {

QPageSize defaultPaperSize()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Either no default printer or one without a usable page size leads to the locale's paper.
    if (!printer.isNull() && printer.defaultPageSize().isValid()) {
        return printer.defaultPageSize();
    }
    return QPageSize(UserLocale::usesLetterPaper() ? QPageSize::Letter : QPageSize::A4);
}

PaginatedPDF::Geometry fileGeometry(const QPageSize& paper)
{
    const QSizeF points = paper.size(QPageSize::Point);
    return {points.width(), points.height(), kFileMargin};
}

// Landscape A4, 842 by 595 points, comes out as 595 wide and 842 high.
PaginatedPDF::Geometry printGeometry(QSizeF paperPoints)
{
    const double shorter = std::min(paperPoints.width(), paperPoints.height());
    const double longer = std::max(paperPoints.width(), paperPoints.height());
    return {shorter, longer, kPrintMargin};
}

std::optional<QByteArray> pdf(const Input& input, const QPageSize& paper, Date now)
{
    const PaginatedPDF::Geometry geometry = fileGeometry(paper);
    if (geometry.printableWidth() <= 0 || geometry.printableHeight() <= 0) {
        return std::nullopt;
    }
    QTextDocument document;
    // The geometry already carries the page margin, so the document's own default margin would add
    // to it.
    document.setDocumentMargin(0);
    document.setUseDesignMetrics(true);
    document.setHtml(QString::fromStdString(html(input, now)));
    // A page-high document keeps every line whole on one page; the pages are then cut at those heights.
    document.setPageSize(QSizeF(geometry.printableWidth(), geometry.printableHeight()));
    breakReportPages(document);
    const auto draw = [&document](QPainter& painter) {
        QAbstractTextDocumentLayout::PaintContext context;
        // Paper is white, so the colours must not come from an application palette that may have
        // light text.
        context.palette = PaginatedPDF::lightPalette();
        // Only the paragraphs of this page are drawn: text outside the page's clip would still be in its
        // text. A paragraph lies whole on one page, so a point in from the edges leaves out those ending
        // or starting on them.
        context.clip = painter.clipBoundingRect().adjusted(0, 1, 0, -1);
        document.documentLayout()->draw(&painter, context);
        drawColourGlyphsOver(document, painter, context.clip);
    };
    // The height is read after the page breaks are in place, since they can make the document
    // longer.
    const QSizeF content(geometry.printableWidth(), document.size().height());
    return PaginatedPDF::writeScaledPages(draw, content, geometry, 1, true);
}

LaidOutReportPage::LaidOutReportPage(const std::vector<ReportPageBlock>& blocks, double width, ImageLoader& images)
{
    for (const ReportPageBlock& block : blocks) {
        m_views.push_back(std::make_unique<ReportBlockView>(block, width, images));
        // The view is stored first because the block is made from it. Growing the vector moves the
        // pointers, not the widgets, so earlier blocks keep referring to live views.
        m_blocks.push_back(PaginatedPDF::blockFromView(*m_views.back(), width));
        m_blocks.back().keepWithNext = block.keepsWithNext();
    }
}

LaidOutReportPage::~LaidOutReportPage() = default;

std::optional<QByteArray> renderPage(const std::vector<ReportPageBlock>& blocks, const PaginatedPDF::Geometry& geometry,
                                     ImageLoader& images)
{
    if (geometry.printableWidth() <= 0 || geometry.printableHeight() <= 0) {
        return std::nullopt;
    }
    // `page` stays alive until rendering has returned, as its views do the drawing.
    const LaidOutReportPage page(blocks, geometry.printableWidth(), images);
    return PaginatedPDF::render(page.blocks(), geometry);
}

} // namespace korvane::AppReportExporter
