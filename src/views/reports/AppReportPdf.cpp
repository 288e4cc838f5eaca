#include "views/reports/AppReportPdf.h"

#include "models/UserLocale.h"
#include "views/reports/ReportBlockView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace korvane::AppReportExporter {

namespace {

/// The page of the paginated document a height lies on.
int reportPageAt(double y, double pageHeight)
{
    // Lines moved onto a page start on its top edge, up to rounding.
    return static_cast<int>(std::floor(y / pageHeight + 1e-6));
}

/// How far above a page's end a table row that would cross it is set: in the table's margin at the page's
/// foot, from where the layout starts the row on the next page.
constexpr double kRowAbovePageEnd = 2;

/// The tops of the paragraph's lines in the document.
std::vector<double> reportLineTops(const QTextBlock& block, const QTextDocument& document)
{
    // Asking for the block's place lays the document out up to it.
    const QRectF box = document.documentLayout()->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    std::vector<double> tops;
    if (lines == nullptr) {
        return tops;
    }
    const double top = box.top() - lines->boundingRect().top();
    for (int index = 0; index < lines->lineCount(); ++index) {
        tops.push_back(top + lines->lineAt(index).y());
    }
    return tops;
}

/// Where the first line of the paragraph that lies on a later page than its first line starts in the
/// document; nothing when the whole paragraph is on one page.
std::optional<int> reportPageBreakIn(const QTextBlock& block, const QTextDocument& document)
{
    const std::vector<double> tops = reportLineTops(block, document);
    const double pageHeight = document.pageSize().height();
    for (std::size_t index = 1; index < tops.size(); ++index) {
        if (reportPageAt(tops[index], pageHeight) != reportPageAt(tops.front(), pageHeight)) {
            return block.position() + block.layout()->lineAt(static_cast<int>(index)).textStart();
        }
    }
    return std::nullopt;
}

/// A cell's padding on one side, its own or the table's.
double reportCellPadding(const QTextTableCell& cell, const QTextTable& table, QTextFormat::Property side)
{
    const QTextFormat format = cell.format();
    return format.hasProperty(side) ? format.doubleProperty(side) : table.format().cellPadding();
}

/// Moves the table row the paragraph is in down to the top of the next page when the paragraph ends on
/// a later page than the row starts: a row is read across, so it is never cut. Where the document
/// changed; nothing when the paragraph is not in a table, lies on the row's page or the row starts at a
/// page's top.
std::optional<int> moveReportRowToNextPage(const QTextBlock& block, QTextDocument& document)
{
    QTextTable* table = QTextCursor(block).currentTable();
    const std::vector<double> tops = reportLineTops(block, document);
    if (table == nullptr || tops.empty()) {
        return std::nullopt;
    }
    const int row = table->cellAt(block.position()).row();
    const QTextTableCell first = table->cellAt(row, 0);
    const std::vector<double> rowTops = reportLineTops(first.firstCursorPosition().block(), document);
    const double pageHeight = document.pageSize().height();
    const double rowTop =
        rowTops.empty() ? 0 : rowTops.front() - reportCellPadding(first, *table, QTextFormat::TableCellTopPadding);
    const int page = reportPageAt(rowTop, pageHeight);
    // A row higher than a page goes on over the break like a paragraph. The report's tables open with a
    // heading row or at a part's start, so a first row is never cut.
    if (row == 0 || rowTops.empty() || reportPageAt(tops.back(), pageHeight) == page ||
        rowTop - page * pageHeight < kRowAbovePageEnd) {
        return std::nullopt;
    }
    // The layout starts a row that begins in the page's bottom margin on the next page; the row above
    // grows down to there, its cells padded below.
    const double grow = (page + 1) * pageHeight - kRowAbovePageEnd - rowTop;
    for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(row - 1, column);
        if (cell.row() + cell.rowSpan() != row || cell.column() != column) {
            continue;
        }
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setBottomPadding(reportCellPadding(cell, *table, QTextFormat::TableCellBottomPadding) + grow);
        cell.setFormat(format);
    }
    return table->cellAt(row - 1, 0).firstPosition();
}

/// Ends a paragraph that runs over a page break at the break and goes on in a new paragraph on the next
/// page; a table row that runs over one moves whole to the next page instead. A page then draws only the
/// paragraphs that lie on it: drawn from above a page's top, a paragraph also writes the line before the
/// page's first one into the page's text, unseen but found by a search.
void splitReportParagraphsAtPageBreaks(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int start = block.position();
        if (const auto changed = moveReportRowToNextPage(block, document)) {
            // As after a cut below, everything from the change is laid out anew.
            document.markContentsDirty(*changed, document.characterCount() - *changed);
            block = document.findBlock(start);
        }
        const auto split = reportPageBreakIn(block, document);
        if (!split) {
            continue;
        }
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

std::optional<QByteArray> pdf(const Input& input, const QPageSize& paper, Date now)
{
    const PaginatedPDF::Geometry geometry = fileGeometry(paper);
    if (geometry.printableWidth() <= 0 || geometry.printableHeight() <= 0) {
        return std::nullopt;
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
    return PaginatedPDF::writeScaledPages(draw, content, geometry, 1, true);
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
