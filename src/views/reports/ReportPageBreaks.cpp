#include "views/reports/ReportPageBreaks.h"

#include "models/AppReview.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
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

/// How far below a page's top a line moved there may start, from rounding alone.
constexpr double kPageTopTolerance = 0.5;

/// The tops of the paragraph's lines in the document.
std::vector<double> reportLineTops(const QTextBlock& block, const QTextDocument& document)
{
    // Asking for the block's place lays the document out up to it. The box starts where the paragraph's
    // lines are placed from, which is above its first line when the layout moved that line onto a page.
    const QRectF box = document.documentLayout()->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    std::vector<double> tops;
    if (lines == nullptr) {
        return tops;
    }
    for (int index = 0; index < lines->lineCount(); ++index) {
        tops.push_back(box.top() + lines->lineAt(index).y());
    }
    return tops;
}

/// Where each line of the paragraph that lies on a later page than the line before it starts in the
/// document, first to last; none when the whole paragraph is on one page.
std::vector<int> reportPageBreaksIn(const QTextBlock& block, const QTextDocument& document)
{
    const std::vector<double> tops = reportLineTops(block, document);
    const double pageHeight = document.pageSize().height();
    std::vector<int> breaks;
    for (std::size_t index = 1; index < tops.size(); ++index) {
        if (reportPageAt(tops[index], pageHeight) != reportPageAt(tops[index - 1], pageHeight)) {
            breaks.push_back(block.position() + block.layout()->lineAt(static_cast<int>(index)).textStart());
        }
    }
    return breaks;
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

/// Whether the paragraph is a review's title line: the review's stars, then its title.
bool opensAReview(const QTextBlock& block)
{
    const QString text = block.text();
    for (int rating = 0; rating <= 5; ++rating) {
        const QString stars = QString::fromStdString(AppReview::stars(rating));
        if (text.startsWith(stars) && (text.size() == stars.size() || text.at(stars.size()).isSpace())) {
            return true;
        }
    }
    return false;
}

/// Whether the paragraph is a heading: a title, a review's title line, or a cell of the first row of a table
/// of several rows, which is the header row of the report's tables (the overview's first row keeps with
/// its second alike).
bool isReportHeading(const QTextBlock& block)
{
    if (block.blockFormat().headingLevel() > 0 || opensAReview(block)) {
        return true;
    }
    const QTextTable* table = QTextCursor(block).currentTable();
    return table != nullptr && table->rows() > 1 && table->cellAt(block.position()).row() == 0;
}

/// The page the text under a heading starts on once its lines are kept whole: that of the first line of
/// the first paragraph after it that is no heading, or of the last line of that paragraph's table row,
/// which moves whole. Nothing when no text follows.
std::optional<int> pageOfTextUnder(const QTextBlock& heading, const QTextDocument& document)
{
    QTextBlock text = heading.next();
    while (text.isValid() && isReportHeading(text)) {
        text = text.next();
    }
    const std::vector<double> tops = text.isValid() ? reportLineTops(text, document) : std::vector<double>();
    if (tops.empty()) {
        return std::nullopt;
    }
    double top = tops.front();
    if (const QTextTable* table = QTextCursor(text).currentTable()) {
        const int row = table->cellAt(text.position()).row();
        for (int column = 0; column < table->columns(); ++column) {
            const auto cellTops = reportLineTops(table->cellAt(row, column).lastCursorPosition().block(), document);
            top = cellTops.empty() ? top : std::max(top, cellTops.back());
        }
    }
    return reportPageAt(top, document.pageSize().height());
}

/// Starts the paragraph on a new page, with no space above it. Where the document changed.
int startReportPageAt(const QTextBlock& block)
{
    QTextCursor cursor(block);
    QTextBlockFormat format = cursor.blockFormat();
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    format.setTopMargin(0);
    cursor.setBlockFormat(format);
    // The space below the paragraph before would still open the page.
    const QTextBlock previous = block.previous();
    if (!previous.isValid() || QTextCursor(previous).currentFrame() != cursor.currentFrame()) {
        return block.position();
    }
    QTextCursor before(previous);
    QTextBlockFormat above = before.blockFormat();
    above.setBottomMargin(0);
    before.setBlockFormat(above);
    return previous.position();
}

/// Moves a heading that the text under it does not follow on its page to the top of the next page, with
/// the headings after it. Where the document changed; nothing when the paragraph is no heading, is
/// followed on its page, or starts a page already. A table's header row moves with the title above it.
std::optional<int> moveReportHeadingToNextPage(const QTextBlock& block, QTextDocument& document)
{
    if (!isReportHeading(block) || QTextCursor(block).currentTable() != nullptr) {
        return std::nullopt;
    }
    const std::vector<double> tops = reportLineTops(block, document);
    const double pageHeight = document.pageSize().height();
    const auto textPage = pageOfTextUnder(block, document);
    if (tops.empty() || !textPage || *textPage == reportPageAt(tops.front(), pageHeight) ||
        tops.front() - reportPageAt(tops.front(), pageHeight) * pageHeight < kPageTopTolerance) {
        return std::nullopt;
    }
    return startReportPageAt(block);
}

/// Ends the paragraph where it runs over a page's end and goes on in a new paragraph on the next page,
/// at every page it runs over. Whether it was cut.
bool cutReportParagraphAtPageBreaks(const QTextBlock& block, QTextDocument& document)
{
    const std::vector<int> breaks = reportPageBreaksIn(block, document);
    if (breaks.empty()) {
        return false;
    }
    QTextCursor cursor(&document);
    // The paragraph's parts take the places its lines have now, so one layout finds every cut; cutting
    // from the last keeps the earlier places, and one edit lays the paragraph out once, not per cut.
    cursor.beginEditBlock();
    for (auto split = breaks.rbegin(); split != breaks.rend(); ++split) {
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
        rest.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        cursor.insertBlock(rest);
    }
    cursor.endEditBlock();
    return true;
}

/// Lays out anew everything from `position`: an edit lays out again only the paragraphs near it, so the
/// later ones would keep stale places, the document would come out short and its end never be drawn.
void layOutReportFrom(int position, QTextDocument& document)
{
    document.markContentsDirty(position, document.characterCount() - position);
}

} // namespace

void breakReportPages(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int start = block.position();
        for (const auto& move : {moveReportHeadingToNextPage, moveReportRowToNextPage}) {
            if (const auto changed = move(block, document)) {
                layOutReportFrom(*changed, document);
                block = document.findBlock(start);
            }
        }
        if (cutReportParagraphAtPageBreaks(block, document)) {
            layOutReportFrom(start, document);
            block = document.findBlock(start);
        }
    }
}

} // namespace korvane::AppReportExporter
