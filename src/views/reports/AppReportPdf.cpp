#include "views/reports/AppReportPdf.h"

#include "models/UserLocale.h"
#include "views/reports/ReportBlockView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace korvane::AppReportExporter {

namespace {

/// The page of the paginated document a height lies on.
int reportPageAt(double y, double pageHeight)
{
    // Lines moved onto a page start on its top edge, up to rounding.
    return static_cast<int>(std::floor(y / pageHeight + 1e-6));
}

/// Where the first line of the paragraph that lies on a later page than its first line starts in the
/// document; nothing when the whole paragraph is on one page.
std::optional<int> reportPageBreakIn(const QTextBlock& block, const QTextDocument& document)
{
    // Asking for the block's place lays the document out up to it.
    const QRectF box = document.documentLayout()->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    if (lines == nullptr || lines->lineCount() < 2) {
        return std::nullopt;
    }
    const double pageHeight = document.pageSize().height();
    const double top = box.top() - lines->boundingRect().top();
    const int firstPage = reportPageAt(top + lines->lineAt(0).y(), pageHeight);
    for (int index = 1; index < lines->lineCount(); ++index) {
        const QTextLine line = lines->lineAt(index);
        if (reportPageAt(top + line.y(), pageHeight) != firstPage) {
            return block.position() + line.textStart();
        }
    }
    return std::nullopt;
}

/// Ends each paragraph that runs over a page break at the break and goes on in a new paragraph on the
/// next page. A page then draws only the paragraphs that lie on it: drawn from above a page's top, a
/// paragraph also writes the line before the page's first one into the page's text, unseen but found
/// by a search.
void splitReportParagraphsAtPageBreaks(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const auto split = reportPageBreakIn(block, document);
        if (!split) {
            continue;
        }
        const int start = block.position();
        QTextCursor cursor(&document);
        cursor.setPosition(*split);
        // A forced line break before the cut would leave an empty line at the end of the first part.
        if (document.characterAt(*split - 1) == QChar::LineSeparator) {
            cursor.deletePreviousChar();
        }
        // The two parts read as one paragraph: no space between them, the paragraph's space after the rest.
        QTextBlockFormat rest = cursor.blockFormat();
        QTextBlockFormat first = rest;
        first.setBottomMargin(0);
        cursor.setBlockFormat(first);
        rest.setTopMargin(0);
        rest.setTextIndent(0);
        cursor.insertBlock(rest);
        // The edit lays out again only the paragraphs near it: the later ones keep stale places, the
        // document comes out short and its end is never drawn. Everything from the cut is laid out anew.
        document.markContentsDirty(start, document.characterCount() - start);
        block = document.findBlock(start);
    }
}

} // namespace

QPageSize defaultPaperSize()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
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

PaginatedPDF::Geometry printGeometry(QSizeF paperPoints)
{
    const double shorter = std::min(paperPoints.width(), paperPoints.height());
    const double longer = std::max(paperPoints.width(), paperPoints.height());
    return {shorter, longer, kPrintMargin};
}

bool writePDF(const Input& input, const QString& path, const QPageSize& paper, Date now)
{
    const PaginatedPDF::Geometry geometry = fileGeometry(paper);
    if (geometry.printableWidth() <= 0 || geometry.printableHeight() <= 0) {
        return false;
    }
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setUseDesignMetrics(true);
    document.setHtml(QString::fromStdString(html(input, now)));
    // A page-high document keeps every line whole on one page; the pages are then cut at those heights.
    document.setPageSize(QSizeF(geometry.printableWidth(), geometry.printableHeight()));
    splitReportParagraphsAtPageBreaks(document);
    const auto draw = [&document](QPainter& painter) {
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = PaginatedPDF::lightPalette();
        // Only the paragraphs of this page are drawn: text outside the page's clip would still be in its
        // text. A paragraph lies whole on one page, so a point in from the edges leaves out those ending
        // or starting on them.
        context.clip = painter.clipBoundingRect().adjusted(0, 1, 0, -1);
        document.documentLayout()->draw(&painter, context);
    };
    const QSizeF content(geometry.printableWidth(), document.size().height());
    const auto bytes = PaginatedPDF::writeScaledPages(draw, content, geometry, 1, true);
    if (!bytes) {
        return false;
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() && file.commit();
}

LaidOutReportPage::LaidOutReportPage(const std::vector<ReportPageBlock>& blocks, double width, ImageLoader& images)
{
    for (const ReportPageBlock& block : blocks) {
        m_views.push_back(std::make_unique<ReportBlockView>(block, width, images));
        m_blocks.push_back(PaginatedPDF::blockFromView(*m_views.back(), width));
    }
}

LaidOutReportPage::~LaidOutReportPage() = default;

std::optional<QByteArray> renderPage(const std::vector<ReportPageBlock>& blocks, const PaginatedPDF::Geometry& geometry,
                                     ImageLoader& images)
{
    if (geometry.printableWidth() <= 0 || geometry.printableHeight() <= 0) {
        return std::nullopt;
    }
    const LaidOutReportPage page(blocks, geometry.printableWidth(), images);
    return PaginatedPDF::render(page.blocks(), geometry);
}

} // namespace korvane::AppReportExporter
